#include "upgrade/game_upgrade.h"

#include <cmath>

#include "core/failure.h"
#include "core/fields.h"
#include "core/record_file.h"
#include "core/text.h"

namespace upgrade {

namespace {

constexpr size_t kNameWidth = 29;
constexpr size_t kCopiedOffset = 35;  // the fields kept where they were
constexpr size_t kCopiedWidth = 24;

std::string LengthText(uint64_t length) {
  return "it is" + core::NumberText(static_cast<int64_t>(length)) +
         " bytes long";
}

// What a run still has to do for one file. A run that stopped part way
// (a failure, or the process killed) leaves the files in a state that tells
// how far it got, so running GAMEUPG again finishes the work.
enum class Work {
  kConvert,       // the old layout is under the file's own name
  kFinishRename,  // the old file is under its backup name, the new one is
                  // still TOLM.NEW
  kDone,          // converted, the old file under its backup name
};

struct Plan {
  Work global = Work::kConvert;
  Work users = Work::kConvert;
};

uint64_t LengthOf(platform::Files& files, const char* name) {
  core::RecordFile file(files, name);
  return file.Length();
}

// Both files are judged before either is touched, so a refusal leaves the
// directory exactly as it was. A converted file read again with the old
// record length would be mangled field by field.
Plan CheckFiles(platform::Files& files, Progress& progress) {
  Plan plan;
  progress.Begin(std::string("check ") + kGlobalFile);
  const bool global_backup = files.Exists(kGlobalBackup);
  if (!files.Exists(kGlobalFile)) {
    // Stopped between the global file's two renames: the new record was
    // written whole and made durable before the first of them.
    if (global_backup && files.Exists(kScratchFile) &&
        LengthOf(files, kScratchFile) == kGlobalLength) {
      plan.global = Work::kFinishRename;
    } else {
      // A global record of NULs is worse for the game than none, and a
      // missing TOLM.GBL most likely means GAMEUPG runs in the wrong
      // directory.
      throw core::Failure("no such file in this directory");
    }
  } else {
    const uint64_t length = LengthOf(files, kGlobalFile);
    if (length < core::kPresentLength) throw core::Failure("the file is empty");
    if (length == kGlobalLength) {
      // Without its backup this is a game that started out at 1.5.0.
      if (!global_backup) {
        throw core::Failure(LengthText(length) +
                            ", already in the 1.5.0 layout");
      }
      plan.global = Work::kDone;
    }
  }

  progress.Begin(std::string("check ") + kUserFile);
  const bool users_present = files.Exists(kUserFile);
  if (plan.global == Work::kDone && files.Exists(kUserBackup)) {
    // The scratch file outlives the conversion only until its rename.
    if (!files.Exists(kScratchFile)) {
      throw core::Failure(
          std::string("both files are already converted (the old ones are ") +
          kGlobalBackup + " and " + kUserBackup + ")");
    }
    if (!users_present) {
      plan.users = Work::kFinishRename;
      return plan;
    }
  }
  // No TOLM.DAT is a game nobody has played yet; it converts as an empty one.
  if (!users_present) return plan;
  const uint64_t length = LengthOf(files, kUserFile);
  if (length > 0 && length % kUserLength == 0 && length % kOldUserLength != 0) {
    throw core::Failure(LengthText(length) +
                        ", whole 88-byte records, already in the 1.5.0 layout");
  }
  return plan;
}

// A TOLM.NEW left by an earlier run would keep its stale bytes beyond the
// ones written now, and they would end up in the converted file.
void StartScratch(platform::Files& files, Progress& progress) {
  progress.Begin(std::string("remove the leftover ") + kScratchFile);
  if (files.Exists(kScratchFile)) files.Remove(kScratchFile);
}

// The converted file takes the old one's name.
void FinishRename(platform::Files& files, const std::string& file,
                  Progress& progress) {
  progress.Begin(std::string("rename ") + kScratchFile + " to " + file);
  files.Rename(kScratchFile, file);
}

// The old file is kept under its backup name before the new one takes its
// place; a backup name already taken stops the run with both files intact.
void PutInPlace(platform::Files& files, const std::string& file,
                const std::string& backup, Progress& progress) {
  progress.Begin("rename " + file + " to " + backup);
  files.Rename(file, backup);
  FinishRename(files, file, progress);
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
  std::string record =
      ConvertGlobalRecord(old_record, GlobalNumber(random.Next()));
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
    const std::string number =
        core::TrimLeft(core::NumberText(static_cast<int64_t>(n)));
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
  std::string record = core::Padded(old_record, kOldGlobalLength);
  record.resize(kGlobalLength, '\0');
  core::PutInt32(record, kOldGlobalLength, number);
  return record;
}

std::string ConvertUserRecord(std::string_view old_record) {
  const std::string old = core::Padded(old_record, kOldUserLength);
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
  const Plan plan = CheckFiles(files, progress);
  progress.ChangesFollow();

  console.PrintLine("Upgrading Tolm Slots Global Data File to Version 1.5.0");
  if (plan.global == Work::kConvert) ConvertGlobalFile(files, random, progress);
  if (plan.global == Work::kFinishRename)
    FinishRename(files, kGlobalFile, progress);
  progress.Done(std::string(kGlobalFile) + " was converted (the old one is " +
                kGlobalBackup + ")");

  console.PrintLine("Upgrading Tolm Slots User Data File to Version 1.5.0");
  if (plan.users == Work::kConvert) ConvertUserFile(files, progress);
  if (plan.users == Work::kFinishRename)
    FinishRename(files, kUserFile, progress);

  console.PrintLine();
  console.PrintLine("Completed Updating TOLM Slots to ver 1.5.0");
}

}  // namespace upgrade
