#ifndef PLATFORM_PORT_PROBE_H_
#define PLATFORM_PORT_PROBE_H_

#include <string>

namespace platform {

// Whether another program listens on HOST:PORT already: a socket bound
// there as a server binds it (address reuse on) is refused. Only a
// listening socket counts, not connections that are closing. A host that
// does not resolve is not taken. A query of the host, not an operation.
bool PortTaken(const std::string& host, int port);

}  // namespace platform

#endif  // PLATFORM_PORT_PROBE_H_
