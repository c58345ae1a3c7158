#include "upgrade/game_upgrade.h"

#include <cmath>

#include "core/failure.h"
#include "core/record_file.h"
#include "core/text.h"

namespace upgrade {

namespace {

constexpr char kGlobalFile[] = "TOLM.GBL";
constexpr char kUserFile[] = "TOLM.DAT";
constexpr char kScratchFile[] = "TOLM.NEW";
constexpr char kGlobalBackup[] = "TOLMGBL.OLD";
constexpr char kUserBackup[] = "TOLMDAT.OLD";

constexpr size_t kNameWidth = 29;
constexpr size_t kCopiedOffset = 35;  // the fields kept where they were
constexpr size_t kCopiedWidth = 24;

std::string Padded(std::string_view bytes, size_t length) {
  std::string padded(bytes.substr(0, length));
  padded.resize(length, '\0');
  return padded;
}

std::string LengthText(uint64_t length) {
  return "it is" + core::NumberText(static_cast<int64_t>(length)) +
         " bytes long";
}

// Both files are judged before either is touched, so a refusal leaves the
// directory exactly as it was. A converted file read again with the old
// record length would be mangled field by field.
void CheckFiles(platform::Files& files, Progress& progress) {
  progress.Begin(std::string("check ") + kGlobalFile);
  // A global record of NULs is worse for the game than none, and a missing
  // TOLM.GBL most likely means GAMEUPG runs in the wrong directory.
  if (!files.Exists(kGlobalFile)) {
    throw core::Failure("no such file in this directory");
  }
  core::RecordFile global(files, kGlobalFile, kOldGlobalLength);
  uint64_t length = global.Length();
  if (length < core::kPresentLength) throw core::Failure("the file is empty");
  if (length == kGlobalLength) {
    throw core::Failure(LengthText(length) + ", already in the 1.5.0 layout");
  }
  global.Close();

  progress.Begin(std::string("check ") + kUserFile);
  // No TOLM.DAT is a game nobody has played yet; it converts as an empty one.
  if (!files.Exists(kUserFile)) return;
  core::RecordFile users(files, kUserFile, kOldUserLength);
  length = users.Length();
  if (length > 0 && length % kUserLength == 0 && length % kOldUserLength != 0) {
    throw core::Failure(LengthText(length) +
                        ", whole 88-byte records, already in the 1.5.0 layout");
  }
}

// A TOLM.NEW left by an earlier run would keep its stale bytes beyond the
// ones written now, and they would end up in the converted file.
void StartScratch(platform::Files& files, Progress& progress) {
  progress.Begin(std::string("remove the leftover ") + kScratchFile);
  if (files.Exists(kScratchFile)) files.Remove(kScratchFile);
}

// The old file is kept under its backup name before the new one takes its
// place; a backup name already taken stops the run with both files intact.
void PutInPlace(platform::Files& files, const std::string& file,
                const std::string& backup, Progress& progress) {
  progress.Begin("rename " + file + " to " + backup);
  files.Rename(file, backup);
  progress.Begin(std::string("rename ") + kScratchFile + " to " + file);
  files.Rename(kScratchFile, file);
}

void ConvertGlobalFile(platform::Files& files, core::Random& random,
                       Progress& progress) {
  StartScratch(files, progress);
  progress.Begin(std::string("open ") + kGlobalFile);
  core::RecordFile old_file(files, kGlobalFile, kOldGlobalLength);
  progress.Begin(std::string("open ") + kScratchFile);
  core::RecordFile new_file(files, kScratchFile, kGlobalLength);
  progress.Begin(std::string("read ") + kGlobalFile);
  std::string old_record = old_file.Read(1);
  std::string record = ConvertGlobalRecord(old_record, GlobalNumber(random.Next()));
  progress.Begin(std::string("write ") + kScratchFile);
  new_file.Write(1, record);
  // On disk before the rename makes it the game's file.
  new_file.Sync();
  old_file.Close();
  new_file.Close();
  PutInPlace(files, kGlobalFile, kGlobalBackup, progress);
}

void ConvertUserFile(platform::Files& files, Progress& progress) {
  StartScratch(files, progress);
  progress.Begin(std::string("open ") + kUserFile);
  core::RecordFile old_file(files, kUserFile, kOldUserLength);
  progress.Begin(std::string("open ") + kScratchFile);
  core::RecordFile new_file(files, kScratchFile, kUserLength);
  progress.Begin(std::string("read ") + kUserFile);
  // Whole records only: a trailing part of a record is dropped.
  const uint64_t count = old_file.WholeRecords();
  for (uint64_t n = 1; n <= count; ++n) {
    const std::string number = core::TrimLeft(core::NumberText(static_cast<int64_t>(n)));
    progress.Begin("read record " + number + " of " + kUserFile);
    std::string old_record = old_file.Read(n);
    progress.Begin("write record " + number + " of " + kScratchFile);
    new_file.Write(n, ConvertUserRecord(old_record));
  }
  progress.Begin(std::string("write ") + kScratchFile);
  new_file.Sync();
  old_file.Close();
  new_file.Close();
  PutInPlace(files, kUserFile, kUserBackup, progress);
}

}  // namespace

int32_t GlobalNumber(double r) {
  return static_cast<int32_t>(std::floor(r * 50000)) + 1;
}

std::string ConvertGlobalRecord(std::string_view old_record, int32_t number) {
  std::string record = Padded(old_record, kOldGlobalLength);
  record.resize(kGlobalLength, '\0');
  core::PutInt32(record, kOldGlobalLength, number);
  return record;
}

std::string ConvertUserRecord(std::string_view old_record) {
  const std::string old = Padded(old_record, kOldUserLength);
  std::string record(kUserLength, '\0');
  // The name field shrinks to make room for the three new one-byte settings.
  record.replace(0, kNameWidth, old, 0, kNameWidth);
  record[29] = 'Y';
  record[30] = 'N';
  record.replace(kCopiedOffset, kCopiedWidth, old, kCopiedOffset, kCopiedWidth);
  record[85] = 'N';
  return record;
}

void UpgradeGameData(platform::Files& files, platform::Console& console,
                     core::Random& random, Progress& progress) {
  console.Clear();
  console.PrintLine("TOLM Slots Ver 1.5.0 Upgrade Utility");
  console.PrintLine();
  CheckFiles(files, progress);
  progress.ChangesFollow();

  console.PrintLine("Upgrading Tolm Slots Global Data File to Version 1.5.0");
  ConvertGlobalFile(files, random, progress);
  progress.Done(std::string(kGlobalFile) + " was converted (the old one is " +
                kGlobalBackup + ")");

  console.PrintLine("Upgrading Tolm Slots User Data File to Version 1.5.0");
  ConvertUserFile(files, progress);

  console.PrintLine();
  console.PrintLine("Completed Updating TOLM Slots to ver 1.5.0");
}

}  // namespace upgrade
