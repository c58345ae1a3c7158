"""The Node ID of a FidoNet address, as the module derives it, for the
scripts that pick league addresses (the simulated internet, the
benchmarks).

The address text is trimmed on the right and upper-cased; over its
character codes c, with T their running sum and L its length, the last
L * c * T is taken from 999999 in 32-bit arithmetic that wraps, and the
decimal text is cut to the six characters of the node_id field. So the ID
depends only on the text's length, its last character and the sum of its
codes: one net holds few distinct IDs (1:234/1 to 1:234/999: 278).
"""


def wrap32(value):
    value &= 0xFFFFFFFF
    return value - (1 << 32) if value & 0x80000000 else value


def node_id(address):
    """The Node ID text (at most six characters, no padding)."""
    text = address.rstrip(" ").upper().encode("latin-1")
    total = product = 0
    for c in text:
        total = wrap32(total + c)
        product = wrap32(len(text) * c * total)
    return str(wrap32(999999 - product))[:6]


def distinct_addresses(count, taken=(), zones=range(1, 33), nets=range(100, 1000),
                       nodes=range(1, 100)):
    """count addresses zone:net/node whose Node IDs differ from each other
    and from those of the addresses in taken: nodes of a net first, then
    the next net, then the next zone."""
    seen = {node_id(a) for a in taken}
    found = []
    for zone in zones:
        for net in nets:
            for node in nodes:
                address = "%d:%d/%d" % (zone, net, node)
                ident = node_id(address)
                if ident in seen:
                    continue
                seen.add(ident)
                found.append(address)
                if len(found) == count:
                    return found
    raise ValueError("no %d addresses with distinct Node IDs in zones %d-%d, nets %d-%d, nodes %d-%d"
                     % (count, zones[0], zones[-1], nets[0], nets[-1], nodes[0], nodes[-1]))
