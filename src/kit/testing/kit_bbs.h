#ifndef KIT_TESTING_KIT_BBS_H_
#define KIT_TESTING_KIT_BBS_H_

// An installed kit on the fakes: the kit in /opt/tlm/bin with TLM-IBBS and
// DIRLIST beside it, its templates (the repository's own) in
// /opt/tlm/share/tlm-ibbs, a password file, and helpers that set up a
// co-ordinator or a member the way a sysop does.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/address.h"
#include "core/text.h"
#include "exchange/top_ten.h"
#include "kit/testing/kit_fixture.h"
#include "test_support/test_records.h"

#ifndef TLM_KIT_TEMPLATES
#error "TLM_KIT_TEMPLATES names the folder of the kit's templates"
#endif

namespace test_support {

inline std::string ReadSourceFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

struct KitBbs : KitFixture {
  static constexpr char kHub[] = "/srv/hub";
  static constexpr char kMember[] = "/srv/member";

  KitBbs() {
    for (const char* name : {"crashmail.prefs.in", "binkd.cfg.in"})
      host.files.Put(
          std::string("/opt/tlm/share/tlm-ibbs/") + name,
          ReadSourceFile(std::string(TLM_KIT_TEMPLATES) + "/" + name));
    for (const char* program : {"TLM-IBBS", "DIRLIST"}) {
      host.files.Put(std::string("/opt/tlm/bin/") + program,
                     std::string("program ") + program);
      folders.SetMode(std::string("/opt/tlm/bin/") + program, 0755);
    }
    host.files.AddDirectory("/srv");
    host.files.Put("/home/sysop/pw", "link-secret\n");
  }

  std::vector<std::string> HubInit() {
    return {"init",      kHub,        "--role",   "coordinator",
            "--address", "1:234/5",   "--name",   "Hub BBS",
            "--sysop",   "Hub Sysop", "--listen", "127.0.0.1:24601"};
  }
  std::vector<std::string> MemberInit() {
    return {"init",
            kMember,
            "--role",
            "member",
            "--address",
            "1:234/7",
            "--name",
            "Member BBS",
            "--sysop",
            "Mem Sysop",
            "--listen",
            "127.0.0.1:24602",
            "--hub",
            "1:234/5",
            "--hub-host",
            "127.0.0.1:24601",
            "--password-file",
            "/home/sysop/pw"};
  }
  std::vector<std::string> AddMember(const std::string& address,
                                     const std::string& name = "Member BBS") {
    return {"add-member",      kHub,
            "--address",       address,
            "--name",          name,
            "--host",          "127.0.0.1:24602",
            "--password-file", "/home/sysop/pw"};
  }

  // A co-ordinator's league database as the module leaves it: the slots
  // of the hub ("HUB BBS"), of `member` (1:234/7, its ten scores and the
  // all-time high), of 1:234/8 ("Other BBS") and of a BBS that has left
  // ("Gone BBS", 1:234/9), each with its status record.
  void PutLeagueDatabase(const std::string& member = "Member BBS") {
    const char* names[] = {"Hub BBS", nullptr, "Other BBS", "Gone BBS"};
    const char* addresses[] = {"1:234/5", "1:234/7", "1:234/8", "1:234/9"};
    std::string index, database, status;
    for (int slot = 0; slot < 4; ++slot) {
      const std::string name = names[slot] ? names[slot] : member;
      index += core::Fixed(core::Upper(name), 25);
      for (int n = 1; n <= 10; ++n)
        database += Score("P" + std::to_string(n), 100 * slot + n, name);
      status += Status(core::Trim(core::DeriveNodeId(addresses[slot])),
                       core::Fixed(name, 34));
    }
    host.files.Put("/srv/hub/module/TLM-IBBS.IDX", index);
    host.files.Put("/srv/hub/module/TLM-IBBS.DAT", database);
    host.files.Put("/srv/hub/module/TLM-IBBS.PKS", status);
    exchange::AllTimeHigh high{member, "P10", 110};
    host.files.Put("/srv/hub/module/TLM-IBBS.GHS", high.ToBytes());
  }

  // Every file under a folder, by key, with its bytes.
  std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    const std::string prefix = test_support::MemoryFiles::Key(folder) + "\\";
    for (const auto& [key, bytes] : host.files.all()) {
      if (key.rfind(prefix, 0) == 0) files[key] = *bytes;
    }
    return files;
  }
};

}  // namespace test_support

#endif  // KIT_TESTING_KIT_BBS_H_
