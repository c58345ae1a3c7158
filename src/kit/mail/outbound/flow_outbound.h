#ifndef KIT_MAIL_OUTBOUND_FLOW_OUTBOUND_H_
#define KIT_MAIL_OUTBOUND_FLOW_OUTBOUND_H_

// The outbound of flow files, netmail packets and busy flags
// (outbound_queue.h) as the kit's Outbound: crashmail writes it, binkd
// sends from it and holds its links busy in it.

#include "kit/mail/outbound.h"

namespace kit {

class FlowOutbound final : public Outbound {
 public:
  Queue Read(Bbs& bbs) const override;
  void RemoveDeadBusyFlags(Bbs& bbs, const std::string& command,
                           Queue& queue) const override;
  bool HeldByItsProcess(Bbs& bbs, const BusyFlag& flag) const override;
  void TidySpent(Bbs& bbs, const std::string& command) const override;
  void DropTorn(Bbs& bbs, const std::string& command) const override;
  std::vector<std::string> WaitingFor(Bbs& bbs,
                                      const std::string& text) const override;
};

}  // namespace kit

#endif  // KIT_MAIL_OUTBOUND_FLOW_OUTBOUND_H_
