#ifndef KIT_MAIL_CRASHMAIL_CRASHMAIL_LOG_H_
#define KIT_MAIL_CRASHMAIL_CRASHMAIL_LOG_H_

// What crashmail said in one run (the part of its log the run added and
// what it printed), and the two files it leaves behind when it is killed:
// the lock beside its settings ("<prefs>.busy", empty, so its owner is
// found among the running processes) and a half-written stats file, which
// every later crashmail refuses ("Unknown format of stats file").
//
// A log line is "M DD-Mon-YY HH:MM:SS TEXT", M a one-character mark.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

struct RoutedFile {
  std::string name;     // the attached file, as crashmail names it
  std::string address;  // ZONE:NET/NODE it goes to
};

struct CrashmailRun {
  // Outbound entries crashmail could not add to because binkd holds the
  // node busy: it keeps the mail aside and retries on its next run.
  std::vector<std::string> busy;
  // Destinations without a route: their message went to the bad area.
  std::vector<std::string> lost;
  std::vector<RoutedFile> routed;
  // Lines that say crashmail could not do its work, without their stamp.
  std::vector<std::string> errors;
  bool stats_refused = false;  // "Unknown format of stats file"
  bool waited_for_lock = false;
};

CrashmailRun ReadCrashmailRun(std::string_view log_part,
                              std::string_view output);

// A log line without its mark and time stamp.
std::string WithoutCrashmailStamp(std::string_view line);

// Whether crashmail takes a stats file that begins with `head` (its first
// four bytes or fewer): it refuses every file that does not begin with its
// format's mark, an empty one too. A missing file is no stats file and is
// fine; the caller knows that case apart.
bool CrashmailTakesStats(std::string_view head);

// Suffix of crashmail's lock beside its settings file.
inline constexpr char kCrashmailLockSuffix[] = ".busy";

struct HostProcess {
  long pid = 0;
  std::vector<std::string> argv;
};

// The settings file a crashmail process works with, as its arguments name
// it: the word after SETTINGS, else crashmail's default "crashmail.prefs"
// (relative to the process's folder when not absolute); "" when the
// process is no crashmail.
std::string CrashmailSettingsOf(const HostProcess& process);

// The processes among `running` that are a crashmail working with this
// BBS's settings file, whatever path spelling started them: `is_ours`
// tells, for a process and the settings path it was given, whether that
// is the file (the owners of its lock).
std::vector<long> CrashmailLockOwners(
    const std::vector<HostProcess>& running,
    const std::function<bool(const HostProcess&, const std::string&)>& is_ours);

}  // namespace kit

#endif  // KIT_MAIL_CRASHMAIL_CRASHMAIL_LOG_H_
