#include "kit/mail/binkd/binkd_refusals.h"

#include "kit/bbs/file_ops.h"
#include "kit/bbs/glyphs.h"
#include "kit/bbs/report.h"
#include "kit/mail/binkd/binkd_log.h"
#include "kit/mail/binkd/binkd_run.h"
#include "platform/failure.h"

namespace kit {

namespace {

// The most of binkd's log one run reads for refusals.
constexpr uint64_t kMostRead = 4 << 20;

uint64_t ReadOffset(Bbs& bbs) {
  const std::optional<std::string> text =
      ReadIfPresent(bbs.context(), bbs.Path(kRefusalsReadFile));
  uint64_t offset = 0;
  if (!text) return 0;
  for (char c : *text) {
    if (c < '0' || c > '9') break;
    offset = std::min<uint64_t>(offset * 10 + (c - '0'), UINT64_MAX / 100);
  }
  return offset;
}

std::string Refusal(const SkippedFile& file) {
  // For want of space binkd says no size.
  const std::string what =
      "binkd refused " + Shown(file.name) + " (" +
      (file.destructive ? std::to_string(file.size) + " bytes, " : "") +
      (file.from.empty() ? "" : "from " + file.from + ", ") + file.stamp + ")";
  if (!file.destructive)
    return what +
           " for want of space: the disk would keep less than the 4 MiB "
           "binkd's settings ask for (minfree); free space, and the sender "
           "offers it again at its next call";
  return what +
         ": it is no file of the league (its packets TM*, its netmail "
         "packets *.pkt) or larger than any it sends (64 KiB); nothing of "
         "it was written and the sender was told to drop it; nothing is "
         "needed here" +
         (file.from.empty() ? std::string()
                            : ", but if it goes on, ask the sysop of " +
                                  file.from + " what it sends");
}

}  // namespace

int NameBinkdRefusals(Bbs& bbs, const std::string& command) {
  Context& context = bbs.context();
  int named = 0;
  try {
    const std::string log = bbs.Path(kBinkdLog);
    const uint64_t length = LengthOf(context, log);
    uint64_t from = ReadOffset(bbs);
    if (from > length) from = 0;  // rotated
    if (length - from > kMostRead) from = length - kMostRead;
    if (from == length) return 0;
    const std::string text = ReadFrom(context, log, from);
    const size_t whole = text.rfind('\n');
    if (whole == std::string::npos) return 0;
    // Whole lines only: a line binkd is writing is read by the next run.
    // A refusal in a session begun before the last run read names no
    // sender.
    const MailSessions read =
        ReadBinkdLog(bbs.Redact(text.substr(0, whole + 1)));
    for (const SkippedFile& file : read.skipped) {
      Note(bbs, command, Refusal(file));
      ++named;
    }
    WriteWhole(context, bbs.Path(kRefusalsReadFile),
               std::to_string(from + whole + 1) + "\n", 0644);
  } catch (const platform::Failure&) {
    // The offset read up to is written last: the next run reads the same
    // lines again and names what this one could not.
  }
  return named;
}

}  // namespace kit
