// tlm-kit units: the systemd units of a BBS and the same with cron. The
// units are templates shared by every BBS folder of the host, instanced
// by the folder's escaped path (tlm-kit-cycle@srv-league-hub.timer), so
// two folders named alike never clash; the user each runs as is set per
// instance in a drop-in. The timers and the cron lines start each BBS at
// a moment of its own (two members calling their hub in the same second
// can make its binkd drop a packet as one it has), and a logrotate file
// keeps the logs from growing for ever.
#include <ostream>
#include <random>

#include "kit/bbs.h"
#include "kit/bbs_lock.h"
#include "kit/commands.h"
#include "kit/file_ops.h"
#include "kit/glyphs.h"
#include "platform/programs.h"

namespace kit {

namespace {

struct Job {
  std::string command;
  std::string calendar;  // OnCalendar
  int cron_minute;
  std::string cron_rest;  // hour, day, month, weekday
};

// systemd's escaping of a path as a unit's instance (systemd-escape --path).
std::string EscapedPath(const std::string& path) {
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

// A file that holds just this already is left as it is; any other is not
// overwritten.
bool WriteUnit(Context& context, const std::string& path,
               const std::string& text, std::vector<std::string>& refused) {
  const std::optional<std::string> existing = ReadIfPresent(context, path);
  if (existing) {
    if (*existing != text) refused.push_back(path);
    return false;
  }
  if (context.folders.Status(path)) {
    refused.push_back(path);
    return false;
  }
  return true;
}

}  // namespace

int RunUnits(Context& context, const Arguments& arguments) {
  Bbs bbs(context, arguments.bbs);
  bbs.Require();
  const BbsLock bbs_lock(bbs, BbsLock::kSettings, "units");
  const std::string unit_dir = context.folders.Absolute(arguments.words.at(0));
  const std::string me = context.kit_program;
  const auto root = context.folders.Status(bbs.root());
  std::string user = root ? context.folders.UserName(root->owner) : "";
  if (user.empty()) user = "root";
  const std::string instance = EscapedPath(bbs.root());
  // The kit's own folder first, then the system's, each once (an installed
  // kit's folder is one of them).
  std::string path_line = "PATH=" + context.kit_directory;
  for (const char* folder : platform::kSystemProgramFolders)
    if (folder != context.kit_directory) path_line += std::string(":") + folder;

  // A minute of this BBS's own in each hour (cron), and a spread of the
  // timers' starts (systemd).
  std::random_device seed;
  std::mt19937 random(seed());
  const int minute = std::uniform_int_distribution<int>(0, 29)(random);
  std::vector<Job> jobs;
  if (bbs.IsCoordinator()) {
    jobs = {{"cycle", "*-*-* 03:00:00", minute, "3 * * *"}};
  } else {
    jobs = {{"send", "hourly", minute, "* * * *"},
            {"receive", "*-*-* *:30:00", minute + 30, "* * * *"}};
  }

  std::vector<std::pair<std::string, std::string>> files;
  files.emplace_back(
      "tlm-kit-binkd@.service",
      "[Unit]\nDescription=binkd server of the league BBS %f\n"
      "After=network-online.target\nWants=network-online.target\n\n"
      "[Service]\nEnvironment=" +
          path_line + "\nExecStart=" + me +
          " serve %f\nRestart=on-failure\nRestartSec=30\n\n"
          "[Install]\nWantedBy=multi-user.target\n");
  for (const Job& job : jobs) {
    files.emplace_back(
        "tlm-kit-" + job.command + "@.service",
        "[Unit]\nDescription=tlm-kit " + job.command +
            " of the league BBS %f\n\n"
            "[Service]\nType=oneshot\nEnvironment=" +
            path_line + "\nExecStart=" + me + " " + job.command +
            " %f\n# 75: mail waits for a peer, the next run retries\n"
            "SuccessExitStatus=75\n");
    files.emplace_back(
        "tlm-kit-" + job.command + "@.timer",
        "[Unit]\nDescription=tlm-kit " + job.command +
            " of the league BBS %f, on schedule\n\n[Timer]\nOnCalendar=" +
            job.calendar +
            "\n# Each BBS at a moment of its own within the half hour.\n"
            "RandomizedDelaySec=1800\nPersistent=true\n\n"
            "[Install]\nWantedBy=timers.target\n");
  }
  std::vector<std::string> units = {"tlm-kit-binkd@" + instance + ".service"};
  for (const Job& job : jobs)
    units.push_back("tlm-kit-" + job.command + "@" + instance + ".service");
  for (const std::string& unit : units)
    files.emplace_back(unit + ".d/user.conf", "[Service]\nUser=" + user + "\n");
  const std::string logrotate = "tlm-kit-" + instance + ".logrotate";
  files.emplace_back(
      logrotate, bbs.Path("log") + "/*.log " + bbs.Path("log") +
                     "/*.out {\n    su " + user + " " + user +
                     "\n    weekly\n    rotate 8\n    compress\n"
                     "    delaycompress\n    missingok\n    notifempty\n"
                     "    # The programs keep their logs open: copied, then "
                     "emptied in place.\n    copytruncate\n}\n");

  std::vector<std::string> refused;
  std::vector<std::pair<std::string, std::string>> to_write;
  for (const auto& [name, text] : files) {
    const std::string path = platform::JoinPath(unit_dir, name);
    if (WriteUnit(context, path, text, refused))
      to_write.emplace_back(path, text);
  }
  if (!refused.empty()) {
    std::string list;
    for (const std::string& path : refused)
      list += (list.empty() ? "" : ", ") + Shown(path);
    throw KitError("not overwritten: " + list + " (they hold other settings)");
  }
  context.folders.MakeDirectories(unit_dir);
  for (const auto& [path, text] : to_write) {
    const size_t slash = path.rfind('/');
    context.folders.MakeDirectories(path.substr(0, slash));
    WriteWhole(context, path, text, 0644);
    context.out << "wrote " << Shown(path) << "\n";
  }
  std::ostream& out = context.out;
  out << "Enable them (as root, with the units in /etc/systemd/system):\n";
  out << "  systemctl daemon-reload\n";
  out << "  systemctl enable --now tlm-kit-binkd@" << instance << ".service";
  for (const Job& job : jobs)
    out << " tlm-kit-" << job.command << "@" << instance << ".timer";
  out << "\nand the logs' rotation: cp "
      << Shown(platform::JoinPath(unit_dir, logrotate))
      << " /etc/logrotate.d/tlm-kit-" << instance << "\n";
  out << "Or, the same with cron (crontab -e of the BBS user):\n";
  out << "  " << path_line << "\n";
  out << "  @reboot " << me << " serve " << bbs.root() << " >>"
      << bbs.Path("log/serve.out") << " 2>&1\n";
  for (const Job& job : jobs)
    out << "  " << job.cron_minute << " " << job.cron_rest << " " << me << " "
        << job.command << " " << bbs.root() << " >>" << bbs.Path("log/cron.out")
        << " 2>&1\n";
  return kExitOk;
}

}  // namespace kit
