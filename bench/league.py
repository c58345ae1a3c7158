#!/usr/bin/env python3
"""Make a co-ordinator's installation with a league of N members.

    league.py OUTDIR N [--seed S]

OUTDIR/
  module/   TLM-IBBS.CFG (co-ordinator 1:1/1, absolute paths to the folders
            below), TLM-NODE.DAT (the co-ordinator first, then N members)
  game/     TOLM.IBT (the co-ordinator's own ten scores)
  inbound/  one packet per member, TM<Node ID>.001, twelve 74-byte records,
            modified one second apart in member order (the oldest first)
  data/  netmail/  logs/   empty

The configuration holds absolute paths, so the tree works only where it was
made. No send flag is left in game/: the co-ordinator's -IBBSIN sets it.

A Node ID is 999999 - L * c * T for an address text of L characters whose
last character has the code c and whose codes add up to T. It therefore
depends only on the address's length, its last digit and the sum of its
digits, and plain zone:net/node addresses reach about 8,000 distinct
non-negative IDs. Point addresses (zone:net/node.point, the node number
stored rounded) reach the rest: every member gets an ID of its own, distinct
from the co-ordinator's, so every member has a packet name of its own and a
node number other than the co-ordinator's node 1.
"""
import os
import random
import struct
import sys
import time
from decimal import ROUND_HALF_EVEN, Decimal

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
from node_id import node_id as node_id_text  # noqa: E402

RECORD = 74
NODE_RECORD = 47
COORDINATOR = "1:1/1"
COORDINATOR_NAME = b"Coordinator Board"
EXPORT_VERSION = b"TOLM v1.5.0"  # characters 7, 9 and 11 are the game's version
PART_LIMIT = 32767  # zone, net and node are signed 16-bit numbers


def fixed(text: bytes, width: int) -> bytes:
    return text[:width].ljust(width, b" ")


def node_id(address: str) -> bytes:
    """The six-byte node_id field of an address text."""
    return fixed(node_id_text(address).encode(), 6)


def packet_prefix(field: bytes) -> str:
    """TM and the Node ID, trimmed and zero-filled to six characters."""
    return "TM" + field.strip(b" ").decode().rjust(6, "0")


# ------------------------------------------------------------- addresses

def number_texts(lengths, total, last, node_min):
    """Number texts of the given lengths whose digits add up to `total`, the
    last text ending in the digit `last`; None when there are none. No text
    has a leading zero, none exceeds 29999 (a 16-bit field also when rounded
    up), the third is at least `node_min`, a point is at least 1."""
    lows, caps = [], []
    for part, length in enumerate(lengths):
        for position in range(length):
            low = 1 if position == 0 and length > 1 else 0
            if length == 1 and part == 2:
                low = node_min
            if length == 1 and part == 3:
                low = 1
            lows.append(low)
            caps.append(2 if position == 0 and length == 5 else 9)
    if not lows[-1] <= last <= caps[-1]:
        return None
    lows[-1] = caps[-1] = last
    if not sum(lows) <= total <= sum(caps):
        return None
    digits = lows[:]
    rest = total - sum(lows)
    for i in range(len(digits)):
        add = min(rest, caps[i] - digits[i])
        digits[i] += add
        rest -= add
    texts, at = [], 0
    for length in lengths:
        texts.append("".join(map(str, digits[at:at + length])))
        at += length
    return texts


def candidates():
    """Address per distinct Node ID: plain addresses first, then points."""
    found = {}
    coordinator = node_id(COORDINATOR)
    shapes = []
    for a in range(1, 6):
        for b in range(1, 6):
            for c in range(1, 6):
                shapes.append(((a, b, c), ":/"))
    for a in range(1, 6):
        for b in range(1, 6):
            for c in range(1, 6):
                for d in range(1, 6):
                    shapes.append(((a, b, c, d), ":/."))
    for lengths, separators in shapes:
        digits = sum(lengths)
        size = digits + len(separators)
        separator_codes = sum(map(ord, separators))
        # The node before a point is at least 2, so it never rounds to 1;
        # a plain node is never the co-ordinator's 1.
        node_min = 2
        for last in range(10):
            for total in range(0, 9 * digits + 1):
                product = size * (48 + last) * (48 * digits + total + separator_codes)
                if product > 999999:
                    break
                ident = fixed(str(999999 - product).encode(), 6)
                if ident in found or ident == coordinator:
                    continue
                parts = number_texts(lengths, total, last, node_min)
                if parts is None:
                    continue
                address = parts[0] + ":" + parts[1] + "/" + parts[2]
                if len(parts) == 4:
                    address += "." + parts[3]
                assert node_id(address) == ident, address
                found[ident] = address
    return found


def numbers_of(address: str):
    zone, rest = address.split(":")
    net, node = rest.split("/")
    node = int(Decimal(node).to_integral_value(rounding=ROUND_HALF_EVEN))
    return int(zone), int(net), node


def pick(n: int, rng: random.Random):
    found = candidates()
    plain = sorted(a for a in found.values() if "." not in a)
    point = sorted(a for a in found.values() if "." in a)
    if n > len(plain) + len(point):
        raise SystemExit(f"league: at most {len(plain) + len(point)} members have "
                         f"distinct Node IDs; asked for {n}")
    chosen = rng.sample(plain, min(n, len(plain)))
    if n > len(plain):
        chosen += rng.sample(point, n - len(plain))
    rng.shuffle(chosen)
    return chosen


# ------------------------------------------------------------- records

def score(game_data: bytes, bbs: bytes, player: bytes, points: int) -> bytes:
    return fixed(game_data, 10) + fixed(bbs, 25) + fixed(player, 35) + struct.pack("<i", points)


def random_game_data(rng):
    return bytes(rng.choice(b"ABCDEFGHJKLMNPQRSTUVWXYZ23456789") for _ in range(10))


def random_player(rng):
    first = ("Ann", "Bo", "Cyd", "Dee", "Eli", "Fay", "Gus", "Hal", "Ida", "Jo")
    return f"{rng.choice(first)} Player {rng.randrange(1, 100000)}".encode()


def status(ident: bytes, bbs: bytes, date: bytes, clock: bytes) -> bytes:
    record = (ident + fixed(bbs, 34) + b" " + struct.pack("<hhh", 1, 5, 0) +
              struct.pack("<hhh", 3, 0, 0) + date + clock + b"   ")
    assert len(record) == RECORD
    return record


def configuration(paths) -> bytes:
    cfg = bytearray(516)
    cfg[0:35] = fixed(COORDINATOR.encode(), 35)   # network_address
    cfg[35:70] = fixed(COORDINATOR.encode(), 35)  # route_to_address
    for offset, key in ((70, "game"), (130, "module"), (190, "data"),
                        (250, "netmail"), (310, "inbound"), (370, "logs")):
        cfg[offset:offset + 60] = fixed(paths[key].encode(), 60)
    cfg[430] = 5                                  # attach_flag on
    cfg[432] = 0                                  # direct_flag off
    cfg[433] = 5                                  # coordinator_flag on
    struct.pack_into("<hhh", cfg, 434, *numbers_of(COORDINATOR))
    cfg[440:475] = fixed(b"League Sysop", 35)
    cfg[475:509] = fixed(COORDINATOR_NAME, 34)
    cfg[509] = 0                                  # multi_coord_flag off
    cfg[510:516] = node_id(COORDINATOR)
    return bytes(cfg)


def make(outdir: str, n: int, seed: int = 1):
    """Writes the installation; gives the member list (address, numbers,
    node_id field, packet name) in node-list order, which is also the
    packets' age order."""
    rng = random.Random(seed)
    outdir = os.path.abspath(outdir)
    paths = {k: os.path.join(outdir, k) for k in ("module", "game", "data", "netmail", "inbound", "logs")}
    # The data path and a packet name must fit the message's 72-byte subject.
    if len(paths["data"]) > 58 or any(len(p) > 60 for p in paths.values()):
        raise SystemExit(f"league: {outdir} is too long a path for the configuration")
    if os.path.exists(outdir) and os.listdir(outdir):
        raise SystemExit(f"league: {outdir} is not empty")
    for p in paths.values():
        os.makedirs(p, exist_ok=True)

    members = []
    for i, address in enumerate(pick(n, rng), 1):
        zone, net, node = numbers_of(address)
        assert node != 1 and all(0 <= v <= PART_LIMIT for v in (zone, net, node)), address
        ident = node_id(address)
        members.append({"address": address, "zone": zone, "net": net, "node": node,
                        "node_id": ident, "name": f"Member Board {i:05d}".encode(),
                        "packet": packet_prefix(ident) + ".001"})
    assert len({m["node_id"] for m in members} | {node_id(COORDINATOR)}) == n + 1

    with open(os.path.join(paths["module"], "TLM-IBBS.CFG"), "wb") as f:
        f.write(configuration(paths))
    with open(os.path.join(paths["module"], "TLM-NODE.DAT"), "wb") as f:
        f.write(struct.pack("<hhh", *numbers_of(COORDINATOR)) + fixed(COORDINATOR_NAME, 35) +
                node_id(COORDINATOR))
        for m in members:
            f.write(struct.pack("<hhh", m["zone"], m["net"], m["node"]) + fixed(m["name"], 35) +
                    m["node_id"])
    with open(os.path.join(paths["game"], "TOLM.IBT"), "wb") as f:
        for _ in range(10):
            f.write(score(random_game_data(rng), EXPORT_VERSION, random_player(rng),
                          rng.randrange(1, 100_000_000)))

    start = int(time.time()) - n - 3600
    moment = time.localtime(start)
    date = time.strftime("%m-%d-%Y", moment).encode()
    clock = time.strftime("%H:%M:%S", moment).encode()
    for i, m in enumerate(members):
        body = b"".join(score(random_game_data(rng), m["name"], random_player(rng),
                              rng.randrange(1, 100_000_000)) for _ in range(10))
        body += b" " * RECORD + status(m["node_id"], m["name"], date, clock)
        path = os.path.join(paths["inbound"], m["packet"])
        with open(path, "wb") as f:
            f.write(body)
        os.utime(path, (start + i, start + i))
    return members


def main(argv):
    args = argv[1:]
    seed = 1
    if "--seed" in args:
        i = args.index("--seed")
        seed = int(args[i + 1])
        del args[i:i + 2]
    if len(args) != 2 or not args[1].isdigit() or int(args[1]) < 1:
        print("usage: league.py OUTDIR N [--seed S]", file=sys.stderr)
        return 2
    members = make(args[0], int(args[1]), seed)
    points = sum("." in m["address"] for m in members)
    print(f"league: {len(members)} members ({len(members) - points} plain, {points} point "
          f"addresses), distinct Node IDs, in {os.path.abspath(args[0])}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
