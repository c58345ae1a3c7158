#include "exchange/scan_answers.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/failure.h"
#include "core/fields.h"
#include "core/record_file.h"
#include "core/text.h"
#include "exchange/dir_scan.h"
#include "exchange/file_names.h"
#include "exchange/mail_program.h"

namespace exchange {

namespace {

struct Entry {
  platform::FileTime modified;
  std::string name;  // upper case
};

bool Older(const Entry& a, const Entry& b) {
  if (a.modified != b.modified) return a.modified < b.modified;
  return a.name < b.name;
}

// Replaces the answer file whole, so no tail of an older answer survives.
void WriteAnswer(platform::Files& files, const std::string& name,
                 const std::string& bytes) {
  core::OpenEmpty(files, name).WriteRecords(1, bytes);
}

void ListInbound(platform::Files& files, const std::string& directory,
                 const std::string& prefix) {
  const std::string upper_prefix = core::Upper(prefix);
  std::vector<Entry> entries;
  for (platform::ListedFile& file : files.ListWithTimes(directory)) {
    std::string upper = core::Upper(file.name);
    if (upper.compare(0, upper_prefix.size(), upper_prefix) != 0) continue;
    // A listing line cannot carry a line break.
    if (file.name.find_first_of("\r\n") != std::string::npos) continue;
    entries.push_back({file.modified, std::move(upper)});
  }
  // Oldest first, so two packets of one member are filed in the order they
  // came, also after the sequence number has wrapped from 999 to 001.
  std::sort(entries.begin(), entries.end(), Older);
  std::string listing;
  for (const Entry& entry : entries) listing += entry.name + "\r\n";
  WriteAnswer(files, kScanInFile, listing);
}

void FreeMessageNumber(platform::Files& files, const std::string& directory) {
  const MailProgram& mail = MailProgramOfHost();
  int64_t highest = 0;
  std::string highest_name;
  bool high_water_message = false;
  for (const std::string& name : files.List(directory)) {
    const int64_t number = mail.MessageNumber(name);
    if (number == mail.high_water_message) high_water_message = true;
    // A number past 32 bits was never given out here: counting on from it
    // would give no number a message can have.
    if (number > MailProgram::kLastMessageNumber) continue;
    if (number > highest) {
      highest = number;
      highest_name = name;
    }
  }
  if (highest == MailProgram::kLastMessageNumber) {
    throw core::Failure("no free message number above " + highest_name +
                        ", the highest a message can have");
  }
  if (high_water_message) {
    const std::string mark =
        files.OpenExisting(directory + "\\" + mail.HighWaterName())
            ->ReadAt(StoredMessage::kReplyTo.offset,
                     StoredMessage::kReplyTo.width);
    if (mark.size() == StoredMessage::kReplyTo.width) {
      highest = std::max<int64_t>(
          highest, static_cast<uint16_t>(core::GetInt16(mark, 0)));
    }
  }
  const int64_t free_number =
      std::max<int64_t>(highest + 1, mail.first_message_number());
  std::string answer(4, '\0');
  core::PutInt32(answer, 0, static_cast<int32_t>(free_number));
  WriteAnswer(files, kScanOutFile, answer);
}

}  // namespace

int Dirlist(platform::Files& files, const std::vector<std::string>& args,
            std::string& notes) {
  if (args.size() != 3 ||
      (core::Upper(args[0]) != "IN" && core::Upper(args[0]) != "OUT")) {
    notes += "usage: DIRLIST IN|OUT <directory> <prefix>\n";
    return 2;
  }
  const bool inbound = core::Upper(args[0]) == "IN";
  try {
    if (inbound) {
      ListInbound(files, args[1], args[2]);
    } else {
      FreeMessageNumber(files, args[1]);
    }
  } catch (const core::Failure& failure) {
    notes +=
        "DIRLIST " + args[0] + " " + args[1] + ": " + failure.what() + "\n";
    // An old answer would be read as this run's; none is better. When
    // even that cannot be done, the message above has said what failed.
    const char* answer = inbound ? kScanInFile : kScanOutFile;
    try {
      if (files.Exists(answer)) files.Remove(answer);
    } catch (const core::Failure&) {
    }
    return 1;
  }
  return 0;
}

}  // namespace exchange
