#ifndef KIT_TESTING_KIT_MAIL_PROGRAMS_H_
#define KIT_TESTING_KIT_MAIL_PROGRAMS_H_

// Stand-ins of the kit's own mail interfaces: a tosser, a mailer and the
// outbound it sends from, each doing only what a test scripts, with no
// file of any real mail program behind them. Set into the context
// (Use), they take the place of the table's programs for every command,
// so a test of the kit's logic on them shows that the logic needs no more
// than the interfaces.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kit/bbs/context.h"
#include "kit/mail/mailer.h"
#include "kit/mail/tosser.h"

namespace test_support {

// The queue is what a test puts in `queue`; every busy flag in it is held.
struct FakeOutbound final : kit::Outbound {
  kit::Queue queue;

  kit::Queue Read(kit::Bbs& /*bbs*/) const override { return queue; }
  void RemoveDeadBusyFlags(kit::Bbs& /*bbs*/, const std::string& /*command*/,
                           kit::Queue& /*queue*/) const override {}
  bool HeldByItsProcess(kit::Bbs& /*bbs*/,
                        const kit::BusyFlag& /*flag*/) const override {
    return true;
  }
  void TidySpent(kit::Bbs& /*bbs*/,
                 const std::string& /*command*/) const override {}
  void DropTorn(kit::Bbs& /*bbs*/,
                const std::string& /*command*/) const override {}
  std::vector<std::string> WaitingFor(
      kit::Bbs& /*bbs*/, const std::string& address) const override {
    const kit::Waiting* waiting = queue.For(address);
    return waiting ? waiting->files : std::vector<std::string>{};
  }
};

// Each call makes one session with every address that mail waits for and
// every one it is to fetch from, ending as `ends` says (delivered when it
// says nothing); a delivered session takes that address's mail out of the
// outbound. Recent gives the sessions of every call so far. Its settings
// know the peers of `peers`, whatever the file holds, and are never
// changed.
struct FakeMailer final : kit::Mailer {
  mutable FakeOutbound outbound;
  std::vector<kit::MailPeer> peers;
  int serve_status = 0;  // what its server ends with
  mutable int served = 0;
  std::map<std::string, kit::SessionEnd> ends;          // by address
  mutable std::vector<std::vector<std::string>> calls;  // each one's fetch
  mutable kit::MailSessions recent;

  std::string_view Name() const override { return "mailer"; }
  std::optional<kit::MailSessions> Call(
      kit::Bbs& /*bbs*/, kit::Report& /*report*/,
      const std::vector<std::string>& fetch_from) const override {
    calls.push_back(fetch_from);
    std::vector<std::string> peers = fetch_from;
    for (const kit::Waiting& waiting : outbound.queue.waiting)
      peers.push_back(waiting.address);
    kit::MailSessions made;
    for (const std::string& address : peers) {
      const auto end = ends.find(address);
      kit::Session session{
          address,
          end == ends.end() ? kit::SessionEnd::kDelivered : end->second, "",
          "03 Jan 12:00:00", true};
      if (session.end == kit::SessionEnd::kDelivered)
        std::erase_if(outbound.queue.waiting, [&](const kit::Waiting& w) {
          return w.address == address;
        });
      made.sessions.push_back(session);
      recent.sessions.push_back(session);
    }
    return made;
  }
  kit::MailSessions Recent(kit::Bbs& /*bbs*/,
                           bool /*redacted*/) const override {
    return recent;
  }
  int NameRefusals(kit::Bbs& /*bbs*/,
                   const std::string& /*command*/) const override {
    return 0;
  }
  const kit::Outbound& SendsFrom() const override { return outbound; }
  long ServerPid(kit::Bbs& /*bbs*/) const override { return 4242; }
  std::string_view ServerPidFile() const override { return "mailer.pid"; }
  kit::Reread ReadSettingsAgain(
      kit::Bbs& /*bbs*/, const platform::FileTime& /*before*/) const override {
    return {4242, true};
  }
  int Serve(kit::Bbs& /*bbs*/) const override {
    ++served;
    return serve_status;
  }
  void CheckSettings(kit::Bbs& /*bbs*/, kit::Report& /*report*/,
                     const std::string& /*mend*/) const override {}
  std::string_view SettingsFile() const override { return "fido/mailer.cfg"; }
  std::string_view LogFile() const override { return "log/mailer.log"; }
  std::string_view Template() const override { return "mailer.cfg.in"; }
  std::string ForServer(std::string_view filled,
                        bool /*every_interface*/) const override {
    return std::string(filled);
  }
  std::string Upgraded(kit::Context& /*context*/, std::string_view settings,
                       std::vector<std::string>& /*added*/) const override {
    return std::string(settings);
  }
  std::vector<kit::MailPeer> Peers(
      std::string_view /*settings*/) const override {
    return peers;
  }
  std::vector<kit::PeerFault> PeerFaults(
      std::string_view /*settings*/) const override {
    return {};
  }
  std::string PeerLine(const std::string& /*address*/,
                       const std::string& /*host*/,
                       const std::string& /*password*/) const override {
    return "";
  }
  std::string WithPeer(std::string_view settings,
                       const std::string& /*address*/,
                       const std::string& /*host*/,
                       const std::string& /*password*/) const override {
    return std::string(settings);
  }
  std::string WithoutPeer(std::string_view settings,
                          const std::string& /*address*/) const override {
    return std::string(settings);
  }
  std::string SizedFor(std::string_view settings, size_t /*members*/,
                       std::vector<std::string>& /*raised*/) const override {
    return std::string(settings);
  }
};

// Tosses and scans without a word; `on_toss` is what a toss does besides,
// `on_scan` what an export does (it takes nothing out of netmail/ but what
// that takes). It keeps aside what `kept` says and makes no copy it does
// not queue. Its
// settings route every address, whatever the file holds, and are never
// changed.
struct FakeTosser final : kit::Tosser {
  std::function<void()> on_toss = [] {};
  std::function<void()> on_scan = [] {};
  mutable int tossed = 0;
  std::vector<kit::KeptAside> kept;

  std::string_view Name() const override { return "tosser"; }
  std::optional<std::vector<std::string>> Toss(
      kit::Bbs& /*bbs*/, kit::Report& /*report*/) const override {
    ++tossed;
    on_toss();
    return std::vector<std::string>{};
  }
  std::optional<kit::Exported> Scan(kit::Bbs& /*bbs*/,
                                    kit::Report& /*report*/) const override {
    on_scan();
    return kit::Exported{};
  }
  std::vector<kit::KeptAside> KeptAsideCopies(
      kit::Bbs& /*bbs*/) const override {
    return kept;
  }
  std::vector<std::string> UnqueuedCopies(
      kit::Bbs& /*bbs*/, const kit::Queue& /*queue*/) const override {
    return {};
  }
  std::vector<long> Running(kit::Bbs& /*bbs*/) const override { return {}; }
  bool CheckLeftovers(kit::Bbs& /*bbs*/,
                      kit::Report& /*report*/) const override {
    return false;
  }
  void CheckSettings(kit::Bbs& /*bbs*/, kit::Report& /*report*/,
                     const std::string& /*mend*/,
                     bool /*refuses_start*/) const override {}
  std::string_view CopiesFolder() const override { return "fido/copies"; }
  std::string_view SettingsFile() const override { return "fido/tosser.cfg"; }
  std::string_view LogFile() const override { return "log/tosser.log"; }
  std::string_view Template() const override { return "tosser.cfg.in"; }
  std::function<bool(const kit::Fido&)> RoutedBy(
      std::string_view /*settings*/) const override {
    return [](const kit::Fido&) { return true; };
  }
  bool HasRouteOf(std::string_view /*settings*/,
                  const std::string& /*address*/) const override {
    return true;
  }
  std::string RouteFor(const std::string& /*address*/,
                       const std::string& /*own*/) const override {
    return "";
  }
  std::string_view RoutePlace() const override { return "anywhere"; }
  std::string WithRoute(std::string_view settings,
                        const std::string& /*address*/,
                        const std::string& /*own*/) const override {
    return std::string(settings);
  }
  std::string WithoutRoute(std::string_view settings,
                           const std::string& /*address*/) const override {
    return std::string(settings);
  }
};

struct FakeMailPrograms {
  FakeTosser tosser;
  FakeMailer mailer;

  // The stand-ins take the place of the table's programs in `context`.
  void Use(kit::Context& context) const {
    context.tosser = &tosser;
    context.mailer = &mailer;
  }
};

}  // namespace test_support

#endif  // KIT_TESTING_KIT_MAIL_PROGRAMS_H_
