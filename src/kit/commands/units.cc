// tlm-kit units: the systemd units of a BBS and the same with cron. The
// units are templates shared by every BBS folder of the host, instanced
// by the folder's escaped path (tlm-kit-cycle@srv-league-hub.timer), so
// two folders named alike never clash; the user each runs as is set per
// instance in a drop-in, and each service may write only in its own BBS
// folder. The timers and the cron lines start each BBS at a moment of its
// own, so the members' calls to their hub are spread over the half hour,
// and a logrotate file keeps the logs from growing for ever.
//
// The templates are the sysop's to change through drop-ins (systemctl
// edit): one that differs from the kit's is kept as it is and named, never
// a reason to refuse. Nothing is written until every file has been judged,
// and the drop-ins that set User= come before the templates that would
// otherwise run as root.
#include "kit/commands/units.h"

#include <algorithm>
#include <ostream>
#include <random>

#include "kit/bbs/bbs.h"
#include "kit/bbs/bbs_lock.h"
#include "kit/bbs/file_ops.h"
#include "kit/bbs/glyphs.h"
#include "kit/commands/commands.h"
#include "platform/failure.h"
#include "platform/programs.h"

namespace kit {

namespace {

struct Job {
  std::string command;
  std::string calendar;  // OnCalendar
  int cron_minute;
  std::string cron_rest;  // hour, day, month, weekday
  bool writes_page;       // the standings page after the run (--html-out)
};

// Where logrotate reads its files, when the units go to the system's
// folder; units written anywhere else keep the logrotate file beside them.
constexpr char kSystemUnitFolder[] = "/etc/systemd/system";
constexpr char kLogrotateFolder[] = "/etc/logrotate.d";
// The co-ordinator's standings page, written by each scheduled cycle.
constexpr char kStandingsPage[] = "standings.html";
// The name a drop-in is written under in the unit folder before it is
// renamed into its instance's folder, whose name holds backslashes that the
// file layer would take for separators.
constexpr char kDropInAside[] = ".tlm-kit-units-drop-in";

// What every service of the kit may do: run the mail programs and the
// module, call and answer on the network, write in its BBS folder (%f) and
// its own /tmp, nothing else.
constexpr char kHardening[] =
    "ProtectSystem=strict\n"
    "ReadWritePaths=\"%f\"\n"
    "ProtectHome=read-only\n"
    "PrivateTmp=yes\n"
    "PrivateMounts=yes\n"
    "PrivateDevices=yes\n"
    "NoNewPrivileges=yes\n"
    "CapabilityBoundingSet=\n"
    "RestrictAddressFamilies=AF_UNIX AF_INET AF_INET6\n"
    "RestrictNamespaces=yes\n"
    "RestrictRealtime=yes\n"
    "RestrictSUIDSGID=yes\n"
    "LockPersonality=yes\n"
    "MemoryDenyWriteExecute=yes\n"
    "ProtectClock=yes\n"
    "ProtectHostname=yes\n"
    "ProtectKernelTunables=yes\n"
    "ProtectKernelModules=yes\n"
    "ProtectKernelLogs=yes\n"
    "ProtectControlGroups=yes\n"
    "ProtectProc=invisible\n"
    "ProcSubset=pid\n"
    "RemoveIPC=yes\n"
    "SystemCallArchitectures=native\n"
    "SystemCallFilter=@system-service\n"
    "SystemCallFilter=~@privileged @resources\n"
    // A call outside the filter fails; it does not kill the run midway.
    "SystemCallErrorNumber=EPERM\n";

constexpr char kDocumentation[] =
    "Documentation=man:tlm-kit(1) man:tlm-ibbs(5)\n";

// One word of an ExecStart= or Environment= line: quoted, with "\" and the
// quote escaped and "%" doubled, so blanks and specifiers stay literal.
std::string UnitWord(const std::string& word) {
  std::string quoted = "\"";
  for (char c : word) {
    if (c == '\\' || c == '"') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  return quoted + "\"";
}

// One word of a shell command: single-quoted when it holds more than
// letters, digits and /._+:=-; on a cron line (`cron`) also with "%" (a
// line break to cron) escaped.
std::string ShellWord(const std::string& word, bool cron = false) {
  bool plain = !word.empty();
  for (char c : word) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
          (c >= '0' && c <= '9') || c == '/' || c == '.' || c == '_' ||
          c == '+' || c == ':' || c == '=' || c == '-'))
      plain = false;
  }
  std::string out;
  for (char c : word) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      if (cron && c == '%') out += '\\';
      out += c;
    }
  }
  return plain ? out : "'" + out + "'";
}
std::string CronWord(const std::string& word) { return ShellWord(word, true); }

// A path a unit, a logrotate file and a cron line can all carry: no
// control byte, quote or backslash (a folder init made never has one).
void CheckCarried(const std::string& path, const std::string& what) {
  for (char c : path) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127 || c == '"' || c == '\\')
      throw KitError(what + " " + Shown(path) +
                     " holds a control character, a quote or a backslash, "
                     "which the units and the logrotate file cannot carry: "
                     "give a folder without them");
  }
}

// What becomes of one file the command writes.
struct Planned {
  std::string path;
  std::string text;
  // The kit's own per instance (User=): written whatever it holds.
  bool kit_owned = false;
  enum Fate { kWrite, kSame, kKept } fate = kWrite;
};

// What the steps of units share: where the units go, the kit's path,
// the instance's name, the PATH the jobs run with, the jobs themselves and
// the logrotate file's name and path.
struct UnitsPlan {
  std::string unit_dir;
  std::string me;
  std::string instance;
  std::string path_line;
  std::vector<Job> jobs;
  std::string rotate_name;
  std::string rotate_path;
  bool system_units = false;
};

// The kit's own folder first, then the system's, each once (an installed
// kit's folder is one of them).
std::string PathLine(const Context& context) {
  std::string path_line = "PATH=" + context.kit_directory;
  for (const char* folder : platform::kSystemProgramFolders)
    if (folder != context.kit_directory) path_line += std::string(":") + folder;
  return path_line;
}

// A co-ordinator's nightly cycle, a member's hourly send and receive: at a
// minute of this BBS's own in each hour (cron), and a spread of the
// timers' starts (systemd).
std::vector<Job> JobsOf(Bbs& bbs) {
  std::random_device seed;
  std::mt19937 random(seed());
  const int minute = std::uniform_int_distribution<int>(0, 29)(random);
  if (bbs.IsCoordinator())
    return {{"cycle", "*-*-* 03:00:00", minute, "3 * * *", true}};
  return {{"send", "hourly", minute, "* * * *", false},
          {"receive", "*-*-* *:30:00", minute + 30, "* * * *", false}};
}

// The logrotate file's name must not hold the instance's backslashes:
// "%2d" for "\x2d" ("%" is one systemd-escape never leaves), so two
// folders still never share one.
std::string RotateName(const std::string& instance) {
  std::string rotate_name = "tlm-kit-";
  for (size_t i = 0; i < instance.size(); ++i) {
    if (instance[i] == '\\') {
      rotate_name += '%';
      ++i;
    } else {
      rotate_name += instance[i];
    }
  }
  return rotate_name;
}

// The drop-ins first: no template is written before its instances have
// their User=.
std::vector<Planned> DropIns(const UnitsPlan& plan, const std::string& user) {
  std::vector<std::string> units = {"tlm-kit-binkd@" + plan.instance +
                                    ".service"};
  for (const Job& job : plan.jobs)
    units.push_back("tlm-kit-" + job.command + "@" + plan.instance +
                    ".service");
  std::vector<Planned> files;
  for (const std::string& unit : units)
    files.push_back({platform::JoinPath(plan.unit_dir, unit + ".d/user.conf"),
                     "[Service]\nUser=" + user + "\n", true});
  return files;
}

// The templates: binkd's server, and a service and a timer for each job.
void AddTemplates(const UnitsPlan& plan, std::vector<Planned>& files) {
  const std::string& unit_dir = plan.unit_dir;
  const std::string& me = plan.me;
  const std::string environment =
      "Environment=" + UnitWord(plan.path_line) + "\n";
  files.push_back(
      {platform::JoinPath(unit_dir, "tlm-kit-binkd@.service"),
       std::string("[Unit]\nDescription=binkd server of the league BBS %f\n") +
           kDocumentation +
           "After=network-online.target\nWants=network-online.target\n\n"
           "[Service]\n" +
           environment + "ExecStart=" + UnitWord(me) +
           " serve %f\n"
           "# binkd reads fido/binkd.cfg again (tlm-kit serve passes the "
           "signal on).\nExecReload=/bin/kill -HUP $MAINPID\n"
           "Restart=on-failure\nRestartSec=30\n" +
           kHardening + "\n[Install]\nWantedBy=multi-user.target\n"});
  for (const Job& job : plan.jobs) {
    files.push_back(
        {platform::JoinPath(unit_dir, "tlm-kit-" + job.command + "@.service"),
         "[Unit]\nDescription=tlm-kit " + job.command +
             " of the league BBS %f\n" + kDocumentation +
             "\n[Service]\nType=oneshot\n" + environment +
             "ExecStart=" + UnitWord(me) + " " + job.command + " %f" +
             // The page's path follows the instance, so the template
             // serves every co-ordinator of the host.
             (job.writes_page
                  ? std::string(" --html-out \"%f/") + kStandingsPage + "\""
                  : "") +
             "\n# 75: mail waits for a peer, the next run retries\n"
             "SuccessExitStatus=75\n" +
             kHardening});
    files.push_back(
        {platform::JoinPath(unit_dir, "tlm-kit-" + job.command + "@.timer"),
         "[Unit]\nDescription=tlm-kit " + job.command +
             " of the league BBS %f, on schedule\n" + kDocumentation +
             "\n[Timer]\nOnCalendar=" + job.calendar +
             "\n# Each BBS at a moment of its own within the half hour.\n"
             "RandomizedDelaySec=1800\nPersistent=true\n\n"
             "[Install]\nWantedBy=timers.target\n"});
  }
}

// The logrotate file: every log of log/ (the mail programs' and the kit's
// in lower case, the module's own TLM-IBBS.LOG, and what cron's lines
// append), rotated as the folder's owner and group by number (the owner's
// name need not be a group's).
Planned RotateFile(const Bbs& bbs, const std::string& rotate_path,
                   const std::string& owner_ids) {
  std::string logs;
  for (const char* pattern : {"*.log", "*.LOG", "*.out"})
    logs += std::string(logs.empty() ? "" : " ") + "\"" +
            bbs.Path(std::string("log/") + pattern) + "\"";
  return {rotate_path,
          logs + " {\n    su " + owner_ids +
              "\n    weekly\n    rotate 8\n"
              "    # tlm-kit status reads the last runs also from "
              "tlm-kit.log.1.\n"
              "    nodateext\n    compress\n    delaycompress\n    missingok\n"
              "    notifempty\n"
              "    # The programs keep their logs open: copied, then emptied "
              "in place.\n    copytruncate\n}\n"};
}

// Judged, all of them, before anything is written: a file the sysop
// changed is kept, one that is no file (or sits in no folder) refuses the
// run.
void JudgeFiles(Context& context, std::vector<Planned>& files) {
  std::vector<std::string> refused;
  auto is = [&](const std::string& path, platform::EntryKind kind) {
    const auto status = context.folders.Status(path);
    if (status && status->kind != kind &&
        std::find(refused.begin(), refused.end(), path) == refused.end())
      refused.push_back(path);
    return status.has_value();
  };
  for (Planned& file : files) {
    const std::string folder = file.path.substr(0, file.path.rfind('/'));
    if (!is(folder, platform::EntryKind::kDirectory)) continue;
    if (!is(file.path, platform::EntryKind::kRegular) || file.kit_owned)
      continue;
    file.fate = ReadWhole(context, file.path) == file.text ? Planned::kSame
                                                           : Planned::kKept;
  }
  if (!refused.empty()) {
    std::string list;
    for (const std::string& path : refused)
      list += (list.empty() ? "" : ", ") + Shown(path);
    throw KitError("not written: " + list +
                   " (not a file or folder as a unit needs; move it away)");
  }
}

// Written; a failure takes back the files this run made.
void WriteFiles(Context& context, const std::string& unit_dir,
                const std::vector<Planned>& files) {
  const std::string drop_in_aside = platform::JoinPath(unit_dir, kDropInAside);
  std::vector<std::string> made;
  try {
    for (const Planned& file : files) {
      if (file.fate != Planned::kWrite) continue;
      const std::string folder = file.path.substr(0, file.path.rfind('/'));
      const bool is_new = !context.folders.Status(file.path);
      context.folders.MakeDirectories(folder);
      if (file.path.find('\\') == std::string::npos) {
        WriteWhole(context, file.path, file.text, 0644);
      } else {
        WriteWhole(context, drop_in_aside, file.text, 0644);
        context.folders.RenameOver(drop_in_aside, file.path);
      }
      if (is_new) made.push_back(file.path);
      context.out << "wrote " << file.path << "\n";
    }
  } catch (...) {
    made.push_back(drop_in_aside);
    for (const std::string& path : made) {
      try {
        RemoveIfThere(context, path);
      } catch (const platform::Failure&) {
        // The run fails with the error rethrown below; a file it made and
        // could not take back is said by the next run's "kept" line.
      }
    }
    throw;
  }
}

void PrintKept(std::ostream& out, const std::vector<Planned>& files,
               const std::string& rotate_path) {
  for (const Planned& file : files) {
    if (file.fate != Planned::kKept) continue;
    const std::string name = file.path.substr(file.path.rfind('/') + 1);
    out << "kept " << file.path << " as it is: it differs from the kit's";
    if (file.path != rotate_path)
      out << " (changes belong in a drop-in: systemctl edit " << name << ")";
    out << "; remove it and run units again for the kit's\n";
  }
}

void PrintEnable(std::ostream& out, Bbs& bbs, const UnitsPlan& plan) {
  out << "Enable them (as root, with the units in " << kSystemUnitFolder
      << "):\n";
  out << "  systemctl daemon-reload\n";
  out << "  systemctl enable --now '" << ServerUnit(bbs.root()) << "'";
  for (const Job& job : plan.jobs)
    out << " 'tlm-kit-" << job.command << "@" << plan.instance << ".timer'";
  out << "\n";
  if (!plan.system_units)
    out << "and the logs' rotation: cp " << ShellWord(plan.rotate_path) << " "
        << platform::JoinPath(kLogrotateFolder, plan.rotate_name) << "\n";
  if (bbs.IsCoordinator())
    out << "The cycle writes the standings page to " << bbs.Path(kStandingsPage)
        << ".\n";
}

void PrintCron(std::ostream& out, const Bbs& bbs, const UnitsPlan& plan) {
  const std::string& me = plan.me;
  out << "Or, the same with cron (crontab -e of the BBS user):\n";
  out << "  " << plan.path_line << "\n";
  out << "  @reboot " << CronWord(me) << " serve " << CronWord(bbs.root())
      << " >>" << CronWord(bbs.Path("log/serve.out")) << " 2>&1\n";
  for (const Job& job : plan.jobs) {
    out << "  " << job.cron_minute << " " << job.cron_rest << " "
        << CronWord(me) << " " << job.command << " " << CronWord(bbs.root());
    if (job.writes_page)
      out << " --html-out " << CronWord(bbs.Path(kStandingsPage));
    out << " >>" << CronWord(bbs.Path("log/cron.out")) << " 2>&1\n";
  }
}

}  // namespace

std::string UnitInstance(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  while (!trimmed.empty() && trimmed.front() == '/') trimmed.erase(0, 1);
  if (trimmed.empty()) return "-";
  std::string escaped;
  for (size_t i = 0; i < trimmed.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(trimmed[i]);
    if (c == '/') {
      escaped += '-';
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               (c >= '0' && c <= '9') || c == ':' || c == '_' ||
               (c == '.' && i > 0)) {
      escaped += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      escaped += hex;
    }
  }
  return escaped;
}

std::string ServerUnit(const std::string& root) {
  return "tlm-kit-binkd@" + UnitInstance(root) + ".service";
}

int RunUnits(Context& context, const Arguments& arguments) {
  Bbs bbs(context, arguments.bbs);
  bbs.Require();
  const BbsLock bbs_lock(bbs, BbsLock::kSettings, "units");
  UnitsPlan plan;
  plan.unit_dir = context.folders.Absolute(arguments.words.at(0));
  plan.me = context.kit_program;
  CheckCarried(bbs.root(), "the BBS folder");
  CheckCarried(plan.unit_dir, "the unit folder");
  CheckCarried(plan.me, "the kit's path");
  const auto root = context.folders.Status(bbs.root());
  std::string user = root ? context.folders.UserName(root->owner) : "";
  if (user.empty()) user = "root";
  const std::string owner_ids =
      root ? std::to_string(root->owner) + " " + std::to_string(root->group)
           : "0 0";
  plan.instance = UnitInstance(bbs.root());
  plan.path_line = PathLine(context);
  plan.jobs = JobsOf(bbs);
  // The logrotate file goes where logrotate reads it along with the
  // system's units, else beside the units.
  plan.rotate_name = RotateName(plan.instance);
  plan.system_units = plan.unit_dir == kSystemUnitFolder;
  plan.rotate_path =
      plan.system_units
          ? platform::JoinPath(kLogrotateFolder, plan.rotate_name)
          : platform::JoinPath(plan.unit_dir, plan.rotate_name + ".logrotate");
  std::vector<Planned> files = DropIns(plan, user);
  AddTemplates(plan, files);
  files.push_back(RotateFile(bbs, plan.rotate_path, owner_ids));
  JudgeFiles(context, files);
  WriteFiles(context, plan.unit_dir, files);
  PrintKept(context.out, files, plan.rotate_path);
  PrintEnable(context.out, bbs, plan);
  PrintCron(context.out, bbs, plan);
  return kExitOk;
}

}  // namespace kit
