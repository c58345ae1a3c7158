#include "kit/mail/outbound.h"

#include "kit/mail/mail_programs.h"

namespace kit {

const Waiting* Queue::For(std::string_view address) const {
  for (const Waiting& w : waiting) {
    if (w.address == address) return &w;
  }
  return nullptr;
}

const BusyFlag* BusyFlagOf(const Queue& queue, const std::string& address) {
  for (const BusyFlag& flag : queue.busy) {
    if (flag.address == address) return &flag;
  }
  return nullptr;
}

void ClearBusyFlags(Bbs& bbs, Report& report, Queue& queue) {
  OutboundOf(bbs).RemoveDeadBusyFlags(bbs, report.command(), queue);
  for (const BusyFlag& flag : queue.busy) {
    if (flag.age <= kBusyTooLong) continue;
    const std::string owner =
        flag.pid > 0 ? "process " + std::to_string(flag.pid) + " still runs"
                     : "it names no process";
    report.FailIfStillThere(
        bbs.Path(flag.file),
        "the link with " + flag.address + " has been busy for " +
            AgeText(flag.age) + " (" + flag.file + ", " + owner +
            "): no session lasts that long; if no " +
            std::string(MailerOf(bbs).Name()) + " works with " + flag.address +
            ", end that process or remove the flag",
        std::string(MailerOf(bbs).Name()) +
            " removes a stale busy flag itself");
  }
}

}  // namespace kit
