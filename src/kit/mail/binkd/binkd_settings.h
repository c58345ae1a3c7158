#ifndef KIT_MAIL_BINKD_BINKD_SETTINGS_H_
#define KIT_MAIL_BINKD_BINKD_SETTINGS_H_

// binkd's node lines and session limits in fido/binkd.cfg, the lines the
// kit keeps there. Each is read as a whole line and written as a whole
// line; every other line of the file stays as it is. The texts returned
// are the whole new file, for WriteWhole.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// binkd's settings in a BBS's folder.
inline constexpr char kBinkdFile[] = "fido/binkd.cfg";
// The template of binkd's settings, among the kit's templates.
inline constexpr char kBinkdTemplate[] = "binkd.cfg.in";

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

// The lines of the template that limit what binkd takes from a peer (skip,
// minfree) and the settings `cfg` lack, as the template has them.
std::vector<std::string> MissingReceiveLimits(std::string_view cfg,
                                              std::string_view template_text);
// `cfg` with `lines` put in before its first node line (binkd takes the
// first skip rule that matches, and these go behind any of the sysop's).
std::string WithReceiveLimits(std::string_view cfg,
                              const std::vector<std::string>& lines);

// The settings without their bindaddr line: a server listening on every
// interface calls out from any address.
std::string WithoutBindAddress(std::string_view cfg);

}  // namespace kit

#endif  // KIT_MAIL_BINKD_BINKD_SETTINGS_H_
