/*
 * Runs Reset on in-memory files and a fake console, then checks the screen, its colours and the
 * files left behind. Each test calls Load first to choose the mode, puts its files in place, and
 * calls ResetOnKey, which supplies the closing key. The cases cover a node without the
 * co-ordinator flag, a full database, and one with empty or missing files.
 */
#include "setup/reset.h"

#include <gtest/gtest.h>

#include "setup/config_editor.h"
#include "test_support/test_platform.h"

namespace setup {
namespace {

class ResetTest : public ::testing::Test {
 protected:
  // Loads a configuration in the given mode, as the -RESET command does.
  void Load(bool coordinator) {
    core::Configuration config = DefaultConfiguration();
    config.coordinator_flag = coordinator ? 5 : 0;
    config.logs_path = "C:\\LOGS";
    host.files.Put("TLM-IBBS.CFG", config.ToBytes());
    host.files.AddDirectory("C:\\LOGS");
    core::LoadConfiguration(run);
  }
  void ResetOnKey() {
    // The key is queued before the call because Reset waits for one at its end; a count of zero
    // afterwards shows that it was read.
    host.keys.Type(" ");
    Reset(run);
    EXPECT_EQ(host.keys.left(), 0u);
  }
  // The text stands from the column on (the banner's frame may follow).
  void ExpectAt(int row, int column, const std::string& text) {
    // Screen columns count from 1 and string positions from 0, so column 22 starts at index 21.
    EXPECT_EQ(host.Row(row).substr(column - 1, text.size()), text)
        << "row " << row;
  }
  void PutDatabase(const std::string& ghs) {
    host.files.Put("TLM-IBBS.DAT", std::string(740, 's'));
    host.files.Put("TLM-IBBS.GHS", ghs);
    host.files.Put("TLM-IBBS.IDX", std::string(25, 'i'));
    host.files.Put("TLM-IBBS.PKS", std::string(74, 'p'));
    // The explicit length keeps the zero byte; without it the string would end after the first
    // byte.
    host.files.Put("PACKET.CTL", std::string("\x11\x00", 2));
  }

  test_support::TestPlatform host;
  core::Run run{host.platform};
};

TEST_F(ResetTest, NodeOnlySaysItIsForTheCoordinator) {
  Load(false);
  PutDatabase(std::string(64, 'g'));
  // The unchanged count shows that the refusal neither removes a file nor creates one.
  const auto before = host.files.all().size();
  ResetOnKey();
  ExpectAt(10, 22, "TLM-IBBS InterBBS File Reset Utility");
  // ColourAt takes the column first and then the row, the reverse of ExpectAt.
  EXPECT_EQ(host.console.screen().ColourAt(22, 10), 11);
  ExpectAt(15, 12, "File Reset Utility is Only Available in Co-ordinator Mode");
  EXPECT_EQ(host.console.screen().ColourAt(12, 15), 15);
  // The status box of the banner is blanked.
  ExpectAt(11, 8, std::string(70, ' '));
  ExpectAt(13, 6, std::string(70, ' '));
  ExpectAt(17, 6, std::string(70, ' '));
  ExpectAt(12, 22, std::string(40, ' '));
  ExpectAt(20, 33, "Press Any Key");
  EXPECT_EQ(host.files.all().size(), before);
  EXPECT_EQ(host.files.Get("TLM-IBBS.GHS"), std::string(64, 'g'));
  EXPECT_EQ(host.files.Get("PACKET.CTL"), std::string("\x11\x00", 2));
}

TEST_F(ResetTest, CoordinatorReportsEachPresentFile) {
  Load(true);
  PutDatabase(std::string(64, 'g'));
  ResetOnKey();
  const char* names[] = {"TLM-IBBS.DAT", "TLM-IBBS.GHS", "TLM-IBBS.IDX",
                         "TLM-IBBS.PKS", "PACKET.CTL"};
  // Five reports fill rows 12 to 16, with the counter file last on row 16.
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(names[i]);
    ExpectAt(12 + i, 22, std::string("Resetting: ") + names[i]);
    EXPECT_EQ(host.console.screen().ColourAt(22, 12 + i), 10);
    EXPECT_EQ(host.console.screen().ColourAt(33, 12 + i), 15);
  }
  for (const char* name :
       {"TLM-IBBS.DAT", "TLM-IBBS.GHS", "TLM-IBBS.IDX", "TLM-IBBS.PKS"}) {
    EXPECT_FALSE(host.files.Has(name)) << name;
  }
  // The counter file is not removed like the other four: it stays, as two zero bytes.
  EXPECT_EQ(host.files.Get("PACKET.CTL"), std::string(2, '\0'));
  ExpectAt(20, 33, "Press Any Key");
  EXPECT_EQ(host.console.screen().ColourAt(33, 20), 12);
}

TEST_F(ResetTest, EmptyOrMissingFilesGoWithoutAReport) {
  Load(true);
  // A one-byte file is expected to count as empty: it gets no report but is still removed.
  host.files.Put("TLM-IBBS.GHS", "g");
  host.files.Put("TLM-IBBS.PKS", std::string(74, 'p'));
  ResetOnKey();
  ExpectAt(12, 22, "Resetting: TLM-IBBS.PKS");
  ExpectAt(13, 22, "Resetting: PACKET.CTL");
  // With two reports on rows 12 and 13, a blank row 14 shows that skipped files take no row.
  ExpectAt(14, 22, std::string(40, ' '));
  for (const char* name :
       {"TLM-IBBS.DAT", "TLM-IBBS.GHS", "TLM-IBBS.IDX", "TLM-IBBS.PKS"}) {
    EXPECT_FALSE(host.files.Has(name)) << name;
  }
  EXPECT_EQ(host.files.Get("PACKET.CTL"), std::string(2, '\0'));
}

}  // namespace
}  // namespace setup
