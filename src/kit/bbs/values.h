#ifndef KIT_BBS_VALUES_H_
#define KIT_BBS_VALUES_H_

// Checks of what the sysop gives on the command line, before anything is
// written: addresses, HOST:PORT, names, session passwords (and reading one
// from a file or standard input, bounded). Each failed check is a KitError
// (exit 1) naming the option and the value as glyphs.

#include <optional>
#include <string>

#include "kit/bbs/context.h"

namespace kit {

// ZONE:NET/NODE, zone 1 to 4095 (kHighestZone), net and node 0 to 32767:
// the address in its plain form ("01:2/3" gives "1:2/3").
std::string CheckAddress(const std::string& text, const std::string& what);

// HOST:PORT; a host that starts with "-" is refused (binkd would read it
// as an option of the node line).
struct HostPort {
  std::string host;  // a name, an IPv4 address, or [IPv6]
  int port = 0;
  std::string Text() const { return host + ":" + std::to_string(port); }
};
HostPort CheckHostPort(const std::string& text, const std::string& what);

// A name for the configuration and the mail programs' settings: printable
// ASCII without commas or double quotes (the editor refuses a comma, binkd
// and crashmail quote it), no template marker, at most `width`
// characters, not blank. Trimmed.
std::string CheckText(const std::string& text, const std::string& what,
                      size_t width);

// A session password: 1 to 40 printable characters without blanks, ",",
// "#", "*" (the redaction mask's) or '"', no template marker, and not
// starting with "-" (binkd reads "-" as "no password" and a word starting
// so as an option of the node line).
std::string CheckPassword(const std::string& text);

// The password of --password or --password-file (FILE, or "-" for
// standard input), nullopt when neither is given. Only the first line
// counts, and at most 256 bytes are read of it.
std::optional<std::string> ReadPassword(Context& context,
                                        const std::optional<std::string>& given,
                                        const std::optional<std::string>& file);

}  // namespace kit

#endif  // KIT_BBS_VALUES_H_
