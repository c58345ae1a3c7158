#ifndef KIT_MAIL_MAIL_SETTINGS_H_
#define KIT_MAIL_MAIL_SETTINGS_H_

// The lines of the mail programs' settings that the kit keeps: crashmail's
// ROUTE lines in fido/crashmail.prefs and binkd's node lines in
// fido/binkd.cfg. Each is read as a whole line and written as a whole
// line; every other line of the file stays as it is. The texts returned
// are the whole new file, for WriteWhole.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// Lines without their ends (LF or CR LF); a last line without an end is a
// line.
std::vector<std::string> SplitLines(std::string_view text);
// Lines, each ended by LF.
std::string JoinLines(const std::vector<std::string>& lines);

// The words of a settings line: blanks separate, double quotes group
// (without the quotes).
std::vector<std::string> SettingWords(std::string_view line);

struct Fido {
  int zone = 0;
  int net = 0;
  int node = 0;
  int point = 0;
  std::string Text() const;  // "Z:N/F" (".P" when a point)
  friend bool operator==(const Fido&, const Fido&) = default;
};
// ZONE:NET/NODE with zone 1 to 32767, net and node 0 to 32767.
std::optional<Fido> ParseFido(std::string_view text);
// The highest zone the mail programs serve: crashmail and binkd name the
// outbound folder of another zone by three hex digits (outbound.fff);
// binkd's session with a node of a higher zone fails.
inline constexpr int kHighestZone = 4095;

struct RouteLine {
  std::string pattern;  // the first word after ROUTE
  size_t line = 0;      // its index among the file's lines
};
std::vector<RouteLine> ReadRoutes(std::string_view prefs);

// Whether a crashmail node pattern covers an address: Z:N/F[.P] with "*"
// for any part, "ZONE z", "NET z:n", "NODE z:n/f".
bool PatternMatches(std::string_view pattern, const Fido& address);
// Whether any ROUTE line covers the address.
bool Routed(const std::vector<RouteLine>& routes, const Fido& address);

// The ROUTE line that sends mail for `address` straight to it.
std::string RouteLineFor(const std::string& address, const std::string& own);
// The prefs with that line added before the NETMAIL line (at the end when
// there is none), unless a ROUTE line covers the address already.
std::string WithRoute(std::string_view prefs, const std::string& address,
                      const std::string& own);
// The prefs without the ROUTE lines whose pattern is exactly `address`.
std::string WithoutRoute(std::string_view prefs, const std::string& address);

struct NodeLine {
  std::string address;   // without "@domain"
  std::string host;      // HOST:PORT, or "" / "-"
  std::string password;  // "" or "-" : none
  // The words binkd reads as options ("-md", "-nr", ...), as written. When
  // one is none binkd knows, host and password are the words after the
  // address, as the kit writes them.
  std::vector<std::string> options;
  size_t line = 0;
};
std::vector<NodeLine> ReadNodes(std::string_view binkd_cfg);
// Whether binkd 1.1 knows the word as an option of a node line (-md, -nr,
// ...); one it does not know makes it refuse the whole file.
bool BinkdNodeOption(std::string_view word);
std::optional<NodeLine> FindNode(std::string_view binkd_cfg,
                                 const std::string& address);

// binkd's node line for a peer.
std::string NodeLineFor(const std::string& address, const std::string& host,
                        const std::string& password);
// The settings with that line at the end.
std::string WithNode(std::string_view binkd_cfg, const std::string& address,
                     const std::string& host, const std::string& password);
// The settings without the node lines of `address`.
std::string WithoutNode(std::string_view binkd_cfg, const std::string& address);

// binkd's sessions at once on the co-ordinator of a league of `members`:
// its server takes every member's session at once (the members' receives
// come together after a cycle, and a session refused as busy costs the
// member a run), its client calls `clients` members at once in a cycle.
struct SessionLimits {
  int clients = 0;  // maxclients
  int servers = 0;  // maxservers
};
SessionLimits LimitsFor(size_t members);
// The settings with their maxclients and maxservers lines raised to
// `limits` where lower (never lowered: a sysop's higher value stays); each
// line raised is named in `raised` ("maxservers 64 -> 250").
std::string WithLimitsAtLeast(std::string_view binkd_cfg, SessionLimits limits,
                              std::vector<std::string>& raised);

}  // namespace kit

#endif  // KIT_MAIL_MAIL_SETTINGS_H_
