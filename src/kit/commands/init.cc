// tlm-kit init: one BBS's folders, programs and settings. Every value is
// checked and every file made in memory first; then the folders, the
// programs and the files are written, the kit's state file last. A run
// stopped midway is finished by the same command again: a file that holds
// just what this run would write is taken as its own, any other is never
// overwritten.
#include <ostream>

#include "core/configuration.h"
#include "core/node_record.h"
#include "core/text.h"
#include "kit/bbs/bbs.h"
#include "kit/bbs/bbs_lock.h"
#include "kit/bbs/file_ops.h"
#include "kit/bbs/glyphs.h"
#include "kit/bbs/installation.h"
#include "kit/bbs/templates.h"
#include "kit/bbs/values.h"
#include "kit/commands/commands.h"
#include "kit/mail/mail_programs.h"
#include "kit/mail/mail_settings.h"
#include "setup/config_editor.h"
#include "setup/nodelist_compiler.h"

namespace kit {

namespace {

struct Planned {
  std::string path;
  std::string bytes;
  unsigned mode;
};

void Apply(core::Configuration& config, const std::string& name,
           const std::string& value) {
  const std::string refused = setup::ApplySetting(config, name, value);
  if (!refused.empty())
    throw KitError("the setup refuses " + name + " \"" + OneLine(value) +
                   "\": it " + refused);
}

bool AnyHost(const std::string& host) {
  return host == "0.0.0.0" || host == "*" || host == "::" || host == "[::]";
}

// HOST:PORT as another BBS calls it: a server listening on every interface
// is reached by this host's own name.
std::string Reachable(const HostPort& listen) {
  if (AnyHost(listen.host))
    return "THIS-HOST-NAME:" + std::to_string(listen.port);
  return listen.Text();
}

void CheckRoot(const std::string& root) {
  bool plain = root.size() <= kLongestRoot;
  for (char c : root) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
          (c >= '0' && c <= '9') || c == '/' || c == '.' || c == '_' ||
          c == '+' || c == '-'))
      plain = false;
  }
  if (!plain)
    // The sysop's own text, shown as typed (control bytes aside).
    throw KitError("the BBS folder \"" + OneLine(root) + "\" must be at most " +
                   std::to_string(kLongestRoot) +
                   " characters of ASCII letters, digits and /._+- (packet "
                   "paths go into a 71-byte message subject that crashmail "
                   "splits at blanks and commas): choose one such as "
                   "/srv/league/my-bbs");
}

// The values of an init, each checked as the sysop gave it; `hub` is the
// BBS's own address on a co-ordinator.
struct InitValues {
  std::string role;
  std::string address;
  std::string name;
  std::string sysop;
  std::string location;
  HostPort listen;
  std::optional<std::string> password;
  std::string hub;
  std::optional<HostPort> hub_host;
};

InitValues CheckValues(Context& context, const Arguments& arguments) {
  InitValues v;
  v.role = *arguments.Get("--role");
  v.address = CheckAddress(*arguments.Get("--address"), "--address");
  v.name = CheckText(*arguments.Get("--name"), "--name", 34);
  v.sysop = CheckText(*arguments.Get("--sysop"), "--sysop", 35);
  v.location =
      CheckText(arguments.GetOr("--location", "Somewhere"), "--location", 60);
  v.listen = CheckHostPort(*arguments.Get("--listen"), "--listen");
  v.password = ReadPassword(context, arguments.Get("--password"),
                            arguments.Get("--password-file"));
  v.hub = v.address;
  if (v.role == kMember) {
    if (!arguments.Get("--hub") || !arguments.Get("--hub-host") || !v.password)
      throw KitError(
          "a member needs --hub ADDR, --hub-host HOST:PORT and --password "
          "(or --password-file FILE)");
    v.hub = CheckAddress(*arguments.Get("--hub"), "--hub");
    v.hub_host = CheckHostPort(*arguments.Get("--hub-host"), "--hub-host");
    if (v.hub == v.address) throw KitError("--hub is this BBS's own address");
  } else if (arguments.Get("--hub") || arguments.Get("--hub-host") ||
             v.password) {
    throw KitError(
        "--hub, --hub-host and --password are for a member; a co-ordinator "
        "adds its members with tlm-kit add-member");
  }
  return v;
}

// The module's configuration, as the setup's editor makes it.
core::Configuration ModuleConfiguration(const Bbs& bbs, const InitValues& v) {
  core::Configuration config = setup::DefaultConfiguration();
  Apply(config, "network-address", v.address);
  Apply(config, "route-to-address", v.hub);
  for (const PathSetting& setting : kPathSettings)
    Apply(config, setting.name, bbs.Path(setting.folder));
  // The mail programs need crash mail (binkd calls at once) and kill/sent
  // (crashmail removes an exported message).
  Apply(config, "attach-flag", "CRASH");
  Apply(config, "direct-flag", "YES");
  Apply(config, "coordinator-flag", v.role == kCoordinator ? "YES" : "NO");
  Apply(config, "sysop-name", v.sysop);
  Apply(config, "bbs-name", v.name);
  setup::DeriveSavedFields(config);
  return config;
}

// What the mail programs' templates are filled with.
TemplateValues MailValues(const Bbs& bbs, const InitValues& v) {
  const HostPort& listen = v.listen;
  TemplateValues values;
  values.words = {
      {"BBS", bbs.root()},
      {"ADDRESS", v.address},
      {"ZONE", std::to_string(ParseFido(v.address)->zone)},
      {"SYSOP", v.sysop},
      {"SYSNAME", v.name},
      {"LOCATION", v.location},
      {"LISTEN", listen.Text()},
      {"BINDADDR", AnyHost(listen.host) ? "*"
                   : listen.host[0] == '['
                       ? listen.host.substr(1, listen.host.size() - 2)
                       : listen.host}};
  values.lines = {{"ROUTES", {}}, {"NODES", {}}};
  if (v.role == kMember) {
    values.lines["ROUTES"] = {TosserOf(bbs).RouteFor(v.hub, v.address)};
    values.lines["NODES"] = {
        MailerOf(bbs).PeerLine(v.hub, v.hub_host->Text(), *v.password)};
  }
  return values;
}

// The files an init writes, the kit's state file aside.
std::vector<Planned> PlanFiles(Context& context, const Bbs& bbs,
                               const InitValues& v,
                               const core::Configuration& config,
                               const std::string& templates) {
  const TemplateValues values = MailValues(bbs, v);
  const auto filled = [&](std::string_view name) {
    return FillTemplate(
        ReadWhole(context, platform::JoinPath(templates, std::string(name))),
        values, name);
  };
  const std::string tosser_settings = filled(TosserOf(bbs).Template());
  const Mailer& mailer = MailerOf(bbs);
  const std::string mailer_settings =
      mailer.ForServer(filled(mailer.Template()), AnyHost(v.listen.host));
  std::vector<Planned> planned = {
      {bbs.ModulePath(core::kConfigurationFile), config.ToBytes(), 0644},
      {TosserSettings(bbs), tosser_settings, 0644},
      {MailerSettings(bbs), mailer_settings, 0600},
  };
  if (v.role == kCoordinator) {
    // An empty node list: add-member fills it.
    planned.push_back({bbs.ModulePath(setup::kNodeListFile), "", 0644});
    planned.push_back({bbs.ModulePath(core::kNodeFile), "", 0644});
  }
  return planned;
}

// A file of an earlier init is never overwritten, unless it holds just what
// this one would write and the state file is not there yet (a stopped run).
void RefuseExisting(Context& context, const Planned& state,
                    const std::vector<Planned>& planned) {
  std::string existing;
  if (context.folders.Status(state.path)) existing = Shown(state.path);
  for (const Planned& file : planned) {
    if (!context.folders.Status(file.path)) continue;
    const std::optional<std::string> bytes = ReadIfPresent(context, file.path);
    if (bytes && *bytes == file.bytes && existing.empty()) continue;
    existing += (existing.empty() ? "" : ", ") + Shown(file.path);
  }
  if (!existing.empty())
    throw KitError("not overwritten: " + existing +
                   "; this BBS is set up already (remove them first to start "
                   "again)");
}

// The folders, the module's programs, the planned files, the kit's state
// file last.
void WriteBbs(Context& context, Bbs& bbs, const std::string& programs,
              const std::vector<Planned>& planned, const Planned& state) {
  for (const char* folder : kBbsFolders)
    context.folders.MakeDirectories(bbs.Path(folder));
  for (const char* program : kModulePrograms)
    CopyProgram(context, platform::JoinPath(programs, program),
                bbs.Path(std::string("module/") + program));
  for (const Planned& file : planned)
    WriteWhole(context, file.path, file.bytes, file.mode);
  bbs.KeepLogsPrivate();
  WriteWhole(context, state.path, state.bytes, state.mode);
}

// What was set up where, and what the sysop does next.
void PrintSetUp(Context& context, const Bbs& bbs, const InitValues& v,
                const std::string& node_id) {
  std::ostream& out = context.out;
  out << (v.role == kCoordinator ? "Co-ordinator " : "Member ") << v.address
      << " (" << v.name << ") set up in " << bbs.root() << ", Node ID "
      << node_id << ".\n";
  out << "  module:    " << bbs.Path("module") << " (TLM-IBBS.CFG written)\n";
  out << "  game:      " << bbs.Path("game")
      << " (TOLM.IBT and TOLM.PLK from the game, TOP-IBBS.DAT for it)\n";
  out << "  mail:      " << TosserSettings(bbs) << " and "
      << MailerSettings(bbs) << " (mode 600)\n";
  out << "  logs:      " << bbs.Path("log") << "\n";
  for (const std::string_view program :
       {TosserOf(bbs).Name(), MailerOf(bbs).Name()}) {
    if (context.programs.Find(std::string(program)).empty())
      out << "  note: " << program << " is not installed yet (apt-get install "
          << program << ")\n";
  }
}

void PrintNext(Context& context, const Bbs& bbs, const InitValues& v) {
  std::ostream& out = context.out;
  const std::string& me = context.kit_program;
  out << "Next:\n";
  out << "  " << me << " serve " << bbs.root() << "        (its "
      << MailerOf(bbs).Name() << " server on " << v.listen.Text()
      << "; or tlm-kit units)\n";
  if (v.role == kCoordinator) {
    out << "  " << me << " add-member " << bbs.root()
        << " --address ADDR --name NAME --host HOST:PORT --password-file "
           "FILE\n";
    out << "  " << me << " cycle " << bbs.root() << "        (nightly)\n";
  } else {
    out << "  tell the co-ordinator: address " << v.address << ", name "
        << v.name << ", host " << Reachable(v.listen)
        << ", and the session password\n";
    out << "  " << me << " send " << bbs.root() << " / receive " << bbs.root()
        << "\n";
  }
  out << "  " << me << " check " << bbs.root() << "\n";
}

}  // namespace

int RunInit(Context& context, const Arguments& arguments) {
  const InitValues v = CheckValues(context, arguments);
  Bbs bbs(context, arguments.bbs);
  CheckRoot(bbs.root());
  if (v.password) bbs.AddSecret(*v.password);
  const std::string templates = FindTemplates(
      context, {TosserOf(bbs).Template(), MailerOf(bbs).Template()});
  const std::string programs =
      FindPrograms(context, arguments.Get("--programs"));
  const core::Configuration config = ModuleConfiguration(bbs, v);
  const std::vector<Planned> planned =
      PlanFiles(context, bbs, v, config, templates);
  const Planned state{bbs.Path(kStateFile),
                      "# Written by tlm-kit init; read by the other tlm-kit "
                      "commands.\nrole=" +
                          v.role + "\naddress=" + v.address +
                          "\nlisten=" + v.listen.Text() + "\n",
                      0644};
  // The lock's file is in fido/, made first; another init of the same
  // folder waits, then finds this one's files.
  context.folders.MakeDirectories(bbs.Path("fido"));
  const BbsLock bbs_lock(bbs, BbsLock::kSettings, "init");
  RefuseExisting(context, state, planned);
  WriteBbs(context, bbs, programs, planned, state);
  const std::string node_id = core::TrimRight(config.node_id);
  bbs.Log("init", v.role + " " + v.address + " set up, Node ID " + node_id);
  PrintSetUp(context, bbs, v, node_id);
  PrintNext(context, bbs, v);
  return kExitOk;
}

}  // namespace kit
