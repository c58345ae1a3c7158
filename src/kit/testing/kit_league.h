#ifndef KIT_TESTING_KIT_LEAGUE_H_
#define KIT_TESTING_KIT_LEAGUE_H_

// A league of the kit on the fakes: the co-ordinator /hub (1:234/5) and
// the member /al (1:234/6) on one in-memory disk, with stand-ins for
// crashmail, binkd and TLM-IBBS that do the parts of their work the kit
// relies on: the module writes a packet and then its message, crashmail
// SCAN copies each attached packet into fido/attach and queues it in a
// flow file, binkd carries what a flow file names into the peer's inbound
// (and logs each session as binkd does), the module files a member's
// packets oldest first and -RESET removes the co-ordinator's database
// files and its packet count. The stand-ins work on the disk through a seam of
// their own, so a test that disturbs the kit's operations disturbs the
// kit's alone. Each link's next session can be made to end as a test
// wants; the co-ordinator's module keeps a list of every packet it filed.

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/address.h"
#include "core/configuration.h"
#include "core/node_record.h"
#include "core/text.h"
#include "exchange/mail_program.h"
#include "exchange/packet_name.h"
#include "kit/bbs/bbs.h"
#include "kit/mail/crashmail/crashmail_attach.h"
#include "kit/mail/crashmail/crashmail_log.h"
#include "kit/mail/messages.h"
#include "kit/mail/outbound/outbound_queue.h"
#include "kit/testing/kit_fixture.h"

namespace test_support {

enum class Link {
  kOk,
  kPasswordRefused,
  kUnreachable,
  kBusy,
  kNotKnown,
  kBrokeOff
};
// How full the disk is when crashmail SCAN runs: room for everything, for
// the packet's copy but no flow file, or for nothing.
enum class Full { kNo, kNoFlowFile, kNothing };

struct KitLeague {
  struct Site {
    std::string root;
    std::string address;
    std::string name;
    std::string node_id;
    bool coordinator = false;
  };

  KitFixture kit;
  platform::Seam own_seam;
  test_support::MemoryFiles disk{own_seam, kit.host.files};
  Site hub{"/hub", "1:234/5", "Hub BBS", "", true};
  Site al{"/al", "1:234/6", "Al BBS", "", false};
  std::map<std::string, Link> links;  // by caller address: its next calls
  Full full = Full::kNo;
  // The modules' Direct Flag: YES gives their messages kill/sent, which
  // crashmail deletes once exported; NO, which it keeps marked Sent.
  bool direct = true;
  std::vector<std::string> filed;  // "NAME:CONTENT" the hub's module filed
  // Called after every run of binkd -p (a session of a server ending...).
  std::function<void()> after_call = [] {};
  // Called at the end of every crashmail TOSS (a packet binkd's server
  // finished receiving meanwhile...).
  std::function<void()> after_toss = [] {};

  KitLeague() {
    hub.node_id = core::Trim(core::DeriveNodeId(hub.address));
    al.node_id = core::Trim(core::DeriveNodeId(al.address));
    for (Site* site : {&hub, &al}) SetUp(*site);
    disk.Put("/hub/module/TLM-NODE.LST",
             al.address + "\r\n" + al.name + "\r\n");
    core::NodeRecord record;
    record.zone = 1;
    record.net = 234;
    record.node = 6;
    record.bbs_name = core::Fixed(al.name, 35);
    record.node_id = core::Fixed(al.node_id, 6);
    disk.Put("/hub/module/TLM-NODE.DAT", record.ToBytes());
    kit.programs.SetProgram("crashmail", [this](const platform::ProgramRun& r) {
      return Crashmail(r);
    });
    kit.programs.SetProgram(
        "binkd", [this](const platform::ProgramRun& r) { return Binkd(r); });
    kit.programs.SetProgram("TLM-IBBS", [this](const platform::ProgramRun& r) {
      return Module(r);
    });
  }

  // Runs the kit: `tlm-kit COMMAND SITE ARGS...`.
  int Run(const std::string& command, const Site& site,
          std::vector<std::string> args = {}) {
    args.insert(args.begin(), {command, site.root});
    return kit.Kit(args);
  }
  std::string out() const { return kit.out.str(); }
  std::string err() const { return kit.err.str(); }

  // The game's part: a new export and the send flag.
  void Play(const Site& site) {
    disk.Put(site.root + "/game/TOLM.IBT", std::string(740, 'x'));
    disk.Put(site.root + "/game/TOLM.PLK", "TOLM.PLK  ");
  }
  // `name` put in the inbound of `site` as binkd saves what a session of
  // `from` brought; `password` false for a session without one.
  void Arrive(const Site& site, const std::string& name,
              const std::string& bytes, const std::string& from,
              bool password = true) {
    disk.Put(site.root + "/inbound/" + name, bytes);
    const std::string who = from + "@fidonet";
    Append(site.root + "/log/binkd.log",
           "+ 25 Dec 11:54:01 [9] incoming session with 127.0.0.1\n"
           "+ 25 Dec 11:54:01 [9] addr: " +
               who + "\n" +
               (password ? "+ 25 Dec 11:54:01 [9] pwd protected session (MD5)\n"
                         : "") +
               "+ 25 Dec 11:54:01 [9] rcvd: " + name + " (888, 8.00 CPS, " +
               who + ")\n+ 25 Dec 11:54:01 [9] done (from " + who +
               ", OK, S/R: 0/1)\n");
  }
  // The files of a folder, by name.
  std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const platform::ListedFile& file : disk.ListWithTimes(folder))
      names.push_back(file.name);
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Log(const Site& site, const std::string& name) {
    return disk.Has(site.root + "/log/" + name)
               ? disk.Get(site.root + "/log/" + name)
               : "";
  }

  // A stored message of the module: to `to`, carrying `packet`, as the
  // netmail writer makes it (its sender, flags and control lines).
  std::string Message(const Site& to, const std::string& packet) const {
    using exchange::StoredMessage;
    const exchange::MailProgram& mail = exchange::MailProgramOfHost();
    std::string bytes(StoredMessage::kHeaderLength, '\0');
    bytes.replace(StoredMessage::kFromName.offset, 8, "TLM-IBBS");
    core::SetField(bytes, StoredMessage::kSubject, packet);
    const core::Address a = core::ParseAddress(to.address);
    core::PutInt16(bytes, StoredMessage::kDestinationZone.offset,
                   static_cast<int16_t>(a.zone));
    core::PutInt16(bytes, StoredMessage::kDestinationNet.offset,
                   static_cast<int16_t>(a.net));
    core::PutInt16(bytes, StoredMessage::kDestinationNode.offset,
                   static_cast<int16_t>(a.node));
    core::PutInt16(bytes, StoredMessage::kAttribute.offset,
                   mail.Attribute(true, direct));
    const Site& from = to.address == hub.address ? al : hub;
    return bytes + mail.Text(to.address, from.address, direct);
  }

 private:
  static std::string Stem(const std::string& address) {
    const core::Address a = core::ParseAddress(address);
    return kit::OutboundStem(static_cast<int>(a.net), static_cast<int>(a.node));
  }
  Site& SiteAt(const std::string& root) { return root == hub.root ? hub : al; }
  Site& SiteOf(const std::string& address) {
    return address == hub.address ? hub : al;
  }
  static std::string RootOf(const std::string& path, const char* below) {
    return path.substr(0, path.size() - std::string(below).size());
  }

  void SetUp(const Site& site) {
    for (const char* folder : kit::kBbsFolders)
      kit.host.files.AddDirectory(site.root + "/" + folder);
    const Site& peer = site.coordinator ? al : hub;
    disk.Put(site.root + "/fido/tlm-kit.conf",
             "# Written by tlm-kit init; read by the other tlm-kit "
             "commands.\nrole=" +
                 std::string(site.coordinator ? "coordinator" : "member") +
                 "\naddress=" + site.address + "\nlisten=127.0.0.1:" +
                 (site.coordinator ? "24601" : "24602") + "\n");
    core::Configuration config;
    config.network_address = site.address;
    config.route_to_address = site.coordinator ? site.address : hub.address;
    config.game_path = site.root + "/game";
    config.ibbs_path = site.root + "/module";
    config.data_path = site.root + "/data";
    config.msg_path = site.root + "/netmail";
    config.inbound_path = site.root + "/inbound";
    config.logs_path = site.root + "/log";
    config.attach_flag = core::kFlagOn;
    config.direct_flag = core::kFlagOn;
    config.coordinator_flag = site.coordinator ? core::kFlagOn : 0;
    config.sysop_name = "Sysop";
    config.bbs_name = site.name;
    config.node_id = site.node_id;
    disk.Put(site.root + "/module/TLM-IBBS.CFG", config.ToBytes());
    disk.Put(site.root + "/module/TLM-IBBS", "program");
    disk.Put(site.root + "/module/DIRLIST", "program");
    disk.Put(site.root + "/fido/crashmail.prefs",
             "ROUTE \"" + peer.address + "\" \"" + peer.address + "\" " +
                 site.address + "\nNETMAIL \"NETMAIL\" " + site.address +
                 " MSG \"" + site.root + "/netmail\"\n");
    disk.Put(site.root + "/fido/binkd.cfg",
             "address " + site.address + "@fidonet\nnode " + peer.address +
                 "@fidonet 127.0.0.1:1 pw-" + peer.name.substr(0, 2) + "\n");
    disk.Put(site.root + "/log/binkd.log", "");
    kit.folders.SetMode(site.root + "/fido/binkd.cfg", 0600);
    // Its binkd server runs.
    const long pid = site.coordinator ? 501 : 502;
    disk.Put(site.root + "/fido/binkd.pid", std::to_string(pid) + "\n");
    kit.folders.SetAlive(pid, true);
    kit.folders.AddSpecial("/proc/" + std::to_string(pid) + "/exe",
                           platform::EntryKind::kSymlink, "/usr/sbin/binkd");
  }

  void Append(const std::string& path, const std::string& text) {
    disk.Put(path, (disk.Has(path) ? disk.Get(path) : "") + text);
  }

 public:
  // crashmail TOSS drops the netmail packets; SCAN queues each message's
  // packet for its destination.
  platform::ProgramResult Crashmail(const platform::ProgramRun& run) {
    const bool settings = run.args.at(0) == "SETTINGS";
    const std::string root =
        RootOf(run.args.at(settings ? 1 : 2), "/fido/crashmail.prefs");
    // A stats file not in its format stops every start.
    const std::string stats = root + "/fido/crashmail.stats";
    if (disk.Has(stats) && !kit::CrashmailTakesStats(disk.Get(stats)))
      return {platform::ProgramResult::End::kExited, 10, "",
              "Unknown format of stats file\n", ""};
    if (settings) return {};
    // Mail kept aside for a busy node is retried by every run.
    for (const std::string& name : Names(root + "/fido/attach")) {
      if (!name.ends_with(".orphan")) continue;
      const std::string flow =
          root + "/outbound/" +
          Stem(kit::OrphanAddress(disk.Get(root + "/fido/attach/" + name)));
      if (disk.Has(flow + ".bsy")) continue;
      Append(flow + ".clo", "^" + root + "/fido/attach/" +
                                name.substr(0, name.size() - 7) + "\n");
      disk.Remove(root + "/fido/attach/" + name);
    }
    if (run.args[0] == "TOSS") {
      for (const std::string& name : Names(root + "/inbound")) {
        if (core::Upper(name).ends_with(".PKT"))
          disk.Remove(root + "/inbound/" + name);
      }
      after_toss();
      return {};
    }
    for (const std::string& name : Names(root + "/netmail")) {
      const std::string path = root + "/netmail/" + name;
      const std::optional<kit::MessageInfo> message =
          kit::ReadMessage(disk.Get(path));
      if (message->sent) continue;  // exported before
      const std::string packet = root + "/data/" + message->packet;
      if (disk.Has(packet) && full != Full::kNothing) {
        const std::string copy = root + "/fido/attach/" + message->packet;
        disk.Put(copy, disk.Get(packet));
        const std::string stem = Stem(message->Destination());
        const std::string flow = root + "/outbound/" + stem;
        if (disk.Has(flow + ".bsy")) {
          disk.Put(copy + ".orphan",
                   "Crash " + message->Destination() + ".0 Delete\n");
          Append(root + "/log/crashmail.log",
                 "= 25-Dec-26 11:54:09 Cannot add to " + stem +
                     ", node is busy...\n");
        } else if (full == Full::kNo) {
          Append(flow + ".clo", "^" + copy + "\n");
          // A packet waiting already is appended to (and kept as it is
          // here).
          if (!disk.Has(flow + ".cut"))
            disk.Put(flow + ".cut",
                     std::string(58, 'h') + std::string(2, '\0'));
        }
      }
      Append(root + "/log/crashmail.log", "= 25-Dec-26 11:54:09 Routing file " +
                                              message->packet + " to " +
                                              message->Destination() + ".0\n");
      using exchange::StoredMessage;
      std::string bytes = disk.Get(path);
      const int16_t attribute =
          core::GetInt16(bytes, StoredMessage::kAttribute.offset);
      if (attribute & StoredMessage::kKillSent) {
        disk.Remove(path);
      } else {
        core::PutInt16(bytes, StoredMessage::kAttribute.offset,
                       static_cast<int16_t>(attribute | StoredMessage::kSent));
        disk.Put(path, bytes);
      }
    }
    return {};
  }

 private:
  // One session of `caller` with `peer`: what waits for the other side in
  // `from`'s outbound goes to `to`, as the link's next session allows.
  void Session(Site& caller, Site& peer, Site& from, Site& to) {
    const Link link =
        links.count(caller.address) ? links[caller.address] : Link::kOk;
    const std::string log = caller.root + "/log/binkd.log";
    const std::string who = peer.address + "@fidonet";
    Append(log, "+ 25 Dec 11:54:01 [7] call to " + who + "\n");
    if (link == Link::kUnreachable) {
      Append(log, "? 25 Dec 11:54:01 [7] connection to " + who +
                      " failed: Connection refused\n");
      return;
    }
    Append(log, "+ 25 Dec 11:54:01 [7] addr: " + who + "\n");
    if (link == Link::kPasswordRefused || link == Link::kBusy ||
        link == Link::kBrokeOff) {
      if (link == Link::kBusy)
        Append(log, "? 25 Dec 11:54:01 [7] got M_BSY: Secure AKA busy\n");
      if (link == Link::kPasswordRefused)
        Append(log, "? 25 Dec 11:54:01 [7] rerror: Bad password\n");
      if (link == Link::kBrokeOff)
        Append(log, "? 25 Dec 11:54:01 [7] recv: Connection reset by peer\n");
      Append(log, "+ 25 Dec 11:54:01 [7] done (to " + who + ", failed)\n");
      return;
    }
    if (link == Link::kNotKnown)
      Append(log,
             "? 25 Dec 11:54:01 [7] Warning: remote set UNSECURE session\n");
    if (link != Link::kNotKnown)
      Append(log, "+ 25 Dec 11:54:01 [7] pwd protected session (MD5)\n");
    const std::string into =
        to.root + (link == Link::kNotKnown ? "/fido/insecure/" : "/inbound/");
    const std::string flow = from.root + "/outbound/" + Stem(to.address);
    // The answering side's server logs the session as its own.
    const std::string to_log = to.root + "/log/binkd.log";
    const std::string from_who = from.address + "@fidonet";
    Append(to_log,
           "+ 25 Dec 11:54:01 [8] incoming session with 127.0.0.1\n"
           "+ 25 Dec 11:54:01 [8] addr: " +
               from_who + "\n");
    if (link != Link::kNotKnown)
      Append(to_log, "+ 25 Dec 11:54:01 [8] pwd protected session (MD5)\n");
    if (disk.Has(flow + ".clo")) {
      for (const std::string& target :
           kit::FlowTargets(disk.Get(flow + ".clo"))) {
        if (!disk.Has(target)) continue;
        const std::string name = test_support::MemoryFiles::BaseName(target);
        disk.Put(into + name, disk.Get(target));
        disk.Remove(target);
        Append(log, "+ 25 Dec 11:54:01 [7] sent: " + target +
                        " (888, 8.00 CPS, " + who + ")\n");
        Append(to_log, "+ 25 Dec 11:54:01 [8] " + name + " -> " + into + name +
                           "\n+ 25 Dec 11:54:01 [8] rcvd: " + name +
                           " (888, 8.00 CPS, " + from_who + ")\n");
      }
      disk.Remove(flow + ".clo");
    }
    if (disk.Has(flow + ".cut")) disk.Remove(flow + ".cut");
    // The answering side sends what waits for the caller in the same
    // session (a session that failed carries nothing).
    if (link == Link::kOk) CarryBack(caller, peer);
    Append(to_log, "+ 25 Dec 11:54:01 [8] done (from " + from_who +
                       ", OK, S/R: 0/1)\n");
    Append(log, "+ 25 Dec 11:54:01 [7] done (to " + who + ", OK, S/R: 1/0)\n");
  }

  // What waits for the caller at the answering side, carried into the
  // caller's inbound.
  void CarryBack(Site& caller, Site& peer) {
    const std::string back = peer.root + "/outbound/" + Stem(caller.address);
    if (disk.Has(back + ".clo")) {
      for (const std::string& target :
           kit::FlowTargets(disk.Get(back + ".clo"))) {
        if (!disk.Has(target)) continue;
        const std::string got = target.substr(target.rfind('/') + 1);
        disk.Put(caller.root + "/inbound/" + got, disk.Get(target));
        Append(caller.root + "/log/binkd.log",
               "+ 25 Dec 11:54:01 [7] rcvd: " + got + " (888, 8.00 CPS, " +
                   peer.address + "@fidonet)\n");
        disk.Remove(target);
      }
      disk.Remove(back + ".clo");
    }
    if (disk.Has(back + ".cut")) disk.Remove(back + ".cut");
  }

  // binkd -p [-P ADDRESS] CFG: calls each peer with mail waiting (and those
  // named), unless this side holds the link busy.
  platform::ProgramResult Binkd(const platform::ProgramRun& run) {
    if (run.args.at(0) != "-p") return {};
    Site& caller = SiteAt(RootOf(run.args.back(), "/fido/binkd.cfg"));
    Site& peer = caller.coordinator ? al : hub;
    const std::string flow = caller.root + "/outbound/" + Stem(peer.address);
    const bool asked =
        std::find(run.args.begin(), run.args.end(), "-P") != run.args.end();
    struct After {
      std::function<void()>& hook;
      ~After() { hook(); }
    } after{after_call};
    if (disk.Has(flow + ".bsy")) return {};
    if (!disk.Has(flow + ".clo") && !disk.Has(flow + ".cut") && !asked)
      return {};
    Session(caller, peer, caller, peer);
    return {};
  }

  // TLM-IBBS: -IBBSOUT writes a packet for the peer and then its message
  // when the send flag is set; -IBBSIN takes the packets for this site,
  // oldest first.
  platform::ProgramResult Module(const platform::ProgramRun& run) {
    Site& site = SiteAt(RootOf(run.directory, "/module"));
    const std::string root = site.root;
    if (run.args.at(0) == "-RESET") {
      for (const char* name : {"TLM-IBBS.DAT", "TLM-IBBS.IDX", "TLM-IBBS.PKS",
                               "TLM-IBBS.GHS", "SEQ"}) {
        if (disk.Has(root + "/module/" + name))
          disk.Remove(root + "/module/" + name);
      }
      return {};
    }
    if (run.args.at(0) == "-IBBSOUT") {
      // A flag of under two bytes is none, as the module takes it.
      const std::string flag = root + "/game/TOLM.PLK";
      if (!disk.Has(flag) || disk.Get(flag).size() < 2) return {};
      const Site& to = site.coordinator ? al : hub;
      const std::string counter = root + "/module/SEQ";
      const int seq =
          disk.Has(counter) ? std::stoi(disk.Get(counter)) % 999 + 1 : 1;
      disk.Put(counter, std::to_string(seq));
      const std::string owner = site.coordinator ? al.node_id : site.node_id;
      const std::string name =
          exchange::PacketName(owner, exchange::SequenceText(seq));
      const std::string content = site.name + " #" + std::to_string(seq);
      disk.Put(root + "/data/" + name,
               content + std::string(888 - content.size(), ' '));
      int number = 2;
      while (disk.Has(root + "/netmail/" + std::to_string(number) + ".msg"))
        ++number;
      disk.Put(root + "/netmail/" + std::to_string(number) + ".msg",
               Message(to, root + "/data/" + name));
      disk.Remove(root + "/game/TOLM.PLK");
      return {};
    }
    std::vector<platform::ListedFile> listed =
        disk.ListWithTimes(root + "/inbound");
    std::sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) {
      if (a.modified != b.modified) return a.modified < b.modified;
      return core::Upper(a.name) < core::Upper(b.name);
    });
    const std::string own =
        exchange::PacketPrefix(site.coordinator ? al.node_id : site.node_id);
    for (const platform::ListedFile& file : listed) {
      if (core::Upper(file.name).substr(0, 8) != own) continue;
      const std::string path = root + "/inbound/" + file.name;
      const std::string bytes = disk.Get(path);
      if (bytes.size() != 888) continue;
      if (site.coordinator) {
        filed.push_back(file.name + ":" + core::TrimRight(bytes));
        disk.Put(root + "/game/TOLM.PLK", "TOLM.PLK  ");
      } else {
        disk.Put(root + "/game/TOP-IBBS.DAT", bytes);
      }
      disk.Remove(path);
    }
    return {};
  }
};

}  // namespace test_support

#endif  // KIT_TESTING_KIT_LEAGUE_H_
