/*
 * Deletes the database files and resets the sequence counter, reporting each step on the screen.
 * Reset blanks some rows and prints the title, then run.working.coordinator_mode decides between
 * ResetDatabase and a refusal, so the configuration must be loaded first. Both paths end at the
 * same key wait.
 */
#include "setup/reset.h"

#include <string>

#include "core/keyboard.h"
#include "core/record_file.h"
#include "exchange/file_names.h"
#include "exchange/sequence_counter.h"

namespace setup {

namespace {

constexpr int kReportRow = 12;

void Report(platform::Console& console, int row, const std::string& name) {
  console.Locate(row, 22);
  console.SetColour(10);
  console.Print("Resetting: ");
  console.Locate(row, 33);
  console.SetColour(15);
  console.Print(name);
}

void ResetDatabase(core::Run& run) {
  platform::Console& console = run.console();
  int row = kReportRow;
  // The list order is the report order, and row advances only for a present file: with two present
  // they take rows 12 and 13, and the counter below takes 14.
  for (const char* name : {exchange::kScoreDatabase, exchange::kAllTimeHighFile,
                           exchange::kBbsIndexFile, exchange::kStatusTable}) {
    core::RecordFile file(run.files(), name);
    const bool present = file.Present();
    file.Close();
    // An empty file, or one the open just created, goes without a report.
    if (present) Report(console, row++, name);
    // Unreported files are removed too, so an empty one made by the open above does not stay
    // behind.
    run.files().Remove(name);
  }
  exchange::SequenceCounter(run.files()).Reset();
  Report(console, row, exchange::kSequenceFile);
}

}  // namespace

void Reset(core::Run& run) {
  platform::Console& console = run.console();
  console.Locate(11, 8);
  console.Print(std::string(70, ' '));
  for (int row : {13, 15, 17}) {
    console.Locate(row, 6);
    console.Print(std::string(70, ' '));
  }
  console.Locate(10, 22);
  console.SetColour(11);
  console.Print("TLM-IBBS InterBBS File Reset Utility");

  if (run.working.coordinator_mode) {
    ResetDatabase(run);
  } else {
    console.Locate(15, 12);
    console.SetColour(15);
    console.Print("File Reset Utility is Only Available in Co-ordinator Mode");
  }

  console.Locate(20, 33);
  console.SetColour(12);
  console.Print("Press Any Key");
  core::WaitKey(run.platform);
}

}  // namespace setup
