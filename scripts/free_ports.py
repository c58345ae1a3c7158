#!/usr/bin/env python3
"""Free loopback ports for the scripts that start binkd servers (the
fidonet tests, the demo, the benchmarks): random ports no TCP socket of
this network namespace holds, listening or not, below the range the system
hands out to outgoing connections, so a connection made meanwhile does not
take one. Each port is only free at the moment it is picked; a server that
cannot listen says so.

    free_ports.py COUNT     prints COUNT ports on one line
"""

import random
import sys

LOWEST = 10000


def taken_ports():
    """The local ports of every TCP socket of this network namespace."""
    taken = set()
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            with open(table) as f:
                rows = f.read().splitlines()[1:]
        except OSError:
            continue
        for row in rows:
            taken.add(int(row.split()[1].rsplit(":", 1)[1], 16))
    return taken


def outgoing_low():
    """The first port of the range outgoing connections are given."""
    try:
        with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
            return int(f.read().split()[0])
    except (OSError, ValueError, IndexError):
        return 32768


def free_ports(count):
    """count distinct ports in [10000, the outgoing range) no socket holds."""
    taken = taken_ports()
    high = outgoing_low()
    if high <= LOWEST + count:
        high = 65536
    pick = random.SystemRandom()
    found = []
    for _ in range(1000 + 100 * count):
        if len(found) == count:
            return found
        port = pick.randrange(LOWEST, high)
        if port not in taken and port not in found:
            found.append(port)
    if len(found) == count:
        return found
    raise RuntimeError("no %d free ports between %d and %d" % (count, LOWEST, high))


if __name__ == "__main__":
    if len(sys.argv) != 2 or not sys.argv[1].isdigit():
        sys.exit("usage: free_ports.py COUNT")
    print(*free_ports(int(sys.argv[1])))
