#ifndef KIT_COMMANDS_UNITS_H_
#define KIT_COMMANDS_UNITS_H_

// The names `tlm-kit units` gives a BBS's systemd units, for the commands
// that tell the sysop which unit to act on.

#include <string>

namespace kit {

// A folder's path escaped as a unit's instance, as `systemd-escape --path`
// does: "/srv/tolm-hub" is "srv-tolm\x2dhub".
std::string UnitInstance(const std::string& path);
// The server's unit of the BBS in `root`: tlm-kit-binkd@INSTANCE.service.
std::string ServerUnit(const std::string& root);

}  // namespace kit

#endif  // KIT_COMMANDS_UNITS_H_
