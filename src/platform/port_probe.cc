/*
 * Finds out whether an address is in use by trying to bind each address the host resolves to,
 * stopping at the first one in use.
 */
#include "platform/port_probe.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

bool PortTaken(const std::string& host, int port) {
  std::string name = host;
  // An IPv6 host may come in brackets: "[::1]" is looked up as "::1".
  if (name.size() > 1 && name.front() == '[' && name.back() == ']')
    name = name.substr(1, name.size() - 2);
  const bool any =
      name.empty() || name == "*" || name == "0.0.0.0" || name == "::";
  struct addrinfo hints = {};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  struct addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  // A null name together with AI_PASSIVE yields the wildcard addresses.
  if (getaddrinfo(any ? nullptr : name.c_str(), service.c_str(), &hints,
                  &found) != 0)
    return false;
  bool taken = false;
  for (struct addrinfo* a = found; a != nullptr && !taken; a = a->ai_next) {
    const int probe = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
    if (probe < 0) continue;
    const int on = 1;
    setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Other refusals, such as EACCES on a privileged port, do not count as taken.
    if (bind(probe, a->ai_addr, a->ai_addrlen) != 0 && errno == EADDRINUSE)
      taken = true;
    close(probe);
  }
  freeaddrinfo(found);
  return taken;
}

}  // namespace platform
