#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into fuzz/corpus/<target>/.

The seeds are small valid (and a few nearly valid) inputs: the fuzzer
starts from them and mutates. Run again after changing a record layout;
the generated files are committed.
"""

import os
import shutil
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "scripts"))
from node_id import node_id  # noqa: E402
CORPUS = os.path.join(HERE, "corpus")
# The fuzz targets, from targets.txt: each needs its seeds here.
with open(os.path.join(HERE, "targets.txt")) as listing:
    TARGETS = [line.split()[0] for line in listing
               if line.strip() and not line.startswith("#")]


def fixed(text, width):
    data = text.encode("latin-1") if isinstance(text, str) else text
    return data[:width].ljust(width, b" ")


def configuration(address, coordinator=False, multi=0, bbs="Tolm Board", old=False):
    """A configuration record of the fuzz site: 516 bytes, or the old 510."""
    zone, rest = address.split(":")
    net, node = rest.split("/")
    record = b"".join([
        fixed(address, 35), fixed("1:234/5", 35), fixed("GAME", 60), fixed(".", 60),
        fixed("DATA", 60), fixed("MAIL", 60), fixed("IN", 60), fixed("LOGS", 60),
        bytes([5, 0, 5, 5 if coordinator else 0]),
        struct.pack("<hhh", int(zone), int(net), int(float(node))),
        fixed("Sysop", 35),
    ])
    if old:
        return record + fixed(bbs, 35)
    return record + fixed(bbs, 34) + bytes([multi]) + fixed(node_id(address), 6)


def score(player, points, bbs="Some BBS", game_data="GAMEDATA01"):
    return fixed(game_data, 10) + fixed(bbs, 25) + fixed(player, 35) + struct.pack("<i", points)


def status(ident, bbs):
    return (fixed(ident, 6) + fixed(bbs, 35) + struct.pack("<hhhhhh", 1, 5, 0, 3, 0, 0)
            + b"03-05-2004" + b"14:05:09" + b"   ")


def node_packet(ident, bbs):
    scores = b"".join(score("Member %d" % i, 500 * i, bbs) for i in range(1, 11))
    return scores + b" " * 74 + status(ident, bbs)


def hub_packet(ident):
    scores = b"".join(score("Champ %d" % i, 9000 - 100 * i, "Board %d" % i) for i in range(1, 11))
    return scores + score("Champ 1", 12345, "Hub Board") + status(ident, "Hub Board")


def league_files(*files):
    """Input of the standings target: tag byte, 16-bit length, bytes."""
    tags = {"cfg": 0, "game_top": 1, "top": 2, "dat": 3, "idx": 4, "pks": 5, "ghs": 6, "nodes": 7,
            "hist": 8, "chmp": 9}
    return b"".join(bytes([tags[name]]) + struct.pack("<H", len(data)) + data for name, data in files)


def night(time, places, bbses):
    """A night of the co-ordinator's history: its head, the top-ten, the
    all-time high (the first place again) and (contact, bbs, player, best)
    per BBS."""
    head = b"TLMNIGHT" + struct.pack("<qiii", time, len(places), 1, len(bbses)) + bytes(46)
    return (head + b"".join(places) + places[0]
            + b"".join(struct.pack("<q", c) + bytes(2) + fixed(b, 25) + fixed(p, 35) + struct.pack("<i", s)
                       for c, b, p, s in bbses))


def champion(season, ended, player, points, bbs):
    return struct.pack("<hq", season, ended) + fixed(bbs, 25) + fixed(player, 35) + struct.pack("<i", points)


def node_record(zone, net, node, name, ident):
    return struct.pack("<hhh", zone, net, node) + fixed(name, 35) + fixed(ident, 6)


def main():
    node = node_id("1:234/6")
    hub = node_id("1:234/5")
    seeds = {
        "text_number": {
            "whole": b"12", "negative": b"  -3", "inner_blank": b"1 2", "fraction": b"1.5",
            "exponent": b"2E2", "d_exponent": b"1d-3", "letters_after": b"12abc",
            "empty": b"", "half_even": b"2.5", "above_16_bits": b"32767.5",
            "below_16_bits": b"-32768.5", "huge": b"1E400",
        },
        "address": {
            "plain": b"1:234/56", "point": b"2:250/1.5",
            "widest": b"65535:65535/65535.65535", "zero": b"0:0/0",
            "leading_blank": b" 1:234/56", "trailing_blanks": b"1:234/56   ",
            "no_slash": b"1:234", "no_colon": b"234/56", "twice": b"1:2:3/4/5",
            "lower_case": b"a:b/c",
        },
        "prompted_input": {
            "plain": b"Tolm Board\r", "comma_refused": b"a,b\r\"a,b\"\r",
            "blanks": b"   \r", "backspace": b"ab\x08c\r", "extended": b"\x00\x3bx\r",
            "open_quote": b"\"abc, def\r", "two_lines": b"one\rtwo\n",
        },
        "configuration": {
            "node": configuration("1:234/6"),
            "coordinator": configuration("1:234/5", coordinator=True),
            "multi_coordinator": configuration("1:234/5", coordinator=True, multi=1),
            "flag_one": configuration("1:234/6")[:433] + b"\x01" + configuration("1:234/6")[434:],
            "old_layout": configuration("1:234/6", old=True),
            "short": configuration("1:234/5", coordinator=True)[:200],
        },
        "nodelist": {
            "three_pairs": b"1:234/5\r\nHub Board\r\n1:234/6\r\nTolm Board\r\n2:250/1.5\r\nPoint BBS\r\n",
            "blanks": b" 1:234/7  \r\nLeading Blank   \r\n",
            "odd_lines": b"1:234/5\r\nHub Board\r\n1:234/6\r\n",
            "malformed": b"1:234\r\nNo Slash\r\n",
            "long_name": b"1:1/1\r\n" + b"N" * 40 + b"\r\n",
            "too_wide": b"70000:1/1\r\nOverflow\r\n",
        },
        "scanin": {
            "listing": ("TM%s.001\r\nTM%s.002\r\nREADME.TXT\r\n" % (node, hub)).encode(),
            "lower_case": ("tm%s.001\r\nTm%s.003  \r\n" % (node, node)).encode(),
            "paths": b"TM..\\TLM-IBBS.CFG\r\nTM\\X\r\nTM:\r\nTM\x1b[2J\r\n",
            "no_line_end": ("TM%s.XYZ" % node).encode(),
            "one_byte": b"T",
        },
        "scanout": {
            "two": struct.pack("<i", 2), "zero": struct.pack("<i", 0),
            "minus_one": struct.pack("<i", -1), "highest": struct.pack("<i", 2**31 - 1),
            "lowest": struct.pack("<i", -2**31), "short": b"\x07\x00",
            "long": struct.pack("<i", 57) + b"x" * 130,
        },
        "packet": {
            "node_packet": node_packet(node, "Tolm Board"),
            "hub_packet": hub_packet(node),
            "nine_records": node_packet(node, "Tolm Board")[:9 * 74],
            "thirteen_records": node_packet(node, "Tolm Board") + score("Extra", 1),
            "other_case": node_packet(node, "tOLM bOARD"),
            "other_member": node_packet(node, "Other BBS"),
            "two_names": node_packet(node, "Tolm Board")[:74] + node_packet(node, "Other BBS")[74:],
            "wrong_status": node_packet(node, "Tolm Board")[:11 * 74] + status(hub, "Tolm Board"),
            "one_byte": b"x",
        },
        "gameupg": {
            "both": bytes([88, 0]) + score("Global", 7) + b"G" * 14
                    + b"".join(fixed("User %d" % i, 35) + b"0123456789" + bytes(range(14)) for i in range(2)),
            "stray_bytes": bytes([88, 0]) + b"\x01" * 88 + b"u" * 130,
            "leftovers": bytes([88, 7]) + b"\x02" * 88 + b"v" * 59,
            "converted": bytes([92, 0]) + b"\x03" * 92 + b"w" * 88,
            "no_global": bytes([0, 0]) + b"z" * 59,
            "users_left_to_convert": bytes([92, 0x02]) + b"\x04" * 92 + b"y" * 118,
            "users_left_to_rename": bytes([92, 0x17]) + b"\x05" * 92,
            "global_left_to_rename": bytes([0, 0x2b]) + b"x" * 59,
        },
        "cfgupg": {
            "old": configuration("1:234/6", old=True),
            "converted": configuration("1:234/6"),
            "longer": configuration("1:234/6", old=True) + b"tail" * 30,
            "short": configuration("1:234/6", old=True)[:100],
        },
    }
    seeds["binkd_log"] = {
        "delivered": b"+ 25 Dec 11:54:01 [17204] call to 1:234/5@fidonet\n"
                     b"  25 Dec 11:54:01 [17204] addr: 1:234/5@fidonet\n"
                     b"  25 Dec 11:54:02 [17204] sent: /b/fido/attach/TM863541.001 (888, 888.00 CPS, 1:234/5@fidonet)\n"
                     b"+ 25 Dec 11:54:02 [17204] done (to 1:234/5@fidonet, OK, S/R: 2/0 (1152/0 bytes))\n",
        "received": b"+ 25 Dec 11:55:39 [22937] incoming from 127.0.0.1 (127.0.0.1:40000)\n"
                    b"  25 Dec 11:55:39 [22937] addr: 1:234/6@fidonet\n"
                    b"  25 Dec 11:55:39 [22937] pwd protected session (MD5)\n"
                    b"+ 25 Dec 11:55:39 [22937] rcvd: TM863541.004 (888, 888.00 CPS, 1:234/6@fidonet)\n"
                    b"+ 25 Dec 11:55:39 [22937] done (from 1:234/6@fidonet, OK, S/R: 0/2 (0/1152 bytes))\r\n",
        "refused": b"+ 25 Dec 11:54:05 [17322] call to 1:234/5@fidonet\n"
                   b"- 25 Dec 11:54:05 [17322] got M_ERR: Bad password\n"
                   b"- 25 Dec 11:54:05 [17322] rerror:\n"
                   b"? 25 Dec 11:54:05 [17322] got M_ERR:\n"
                   b"+ 25 Dec 11:54:05 [17322] done (to 1:234/5@fidonet, failed, S/R: 0/0 (0/0 bytes))\n",
        "unreachable": b"+ 25 Dec 11:00:00 [10] call to 1:234/6@fidonet\n"
                       b"- 25 Dec 11:00:00 [10] connection to 1:234/6@fidonet failed: Connection refused\n"
                       b"! 25 Dec 11:00:01 [11] busy, drop the session \x1b[2J\n",
    }
    seeds["outbound"] = {
        "own_zone": b"\x01\x00\x01\x00\xea\x00\x06\x00\x02"
                    b"outbound/00ea0006.clo\noutbound/00ea0006.bsy\noutbound/00ea0007.hut\n",
        "other_zone": b"\x01\x00\x02\x00\xfa\x00\x01\x00\x07"
                      b"outbound.002/00fa0001.out\noutbound.00A/00FA0002.DLO\n",
        "widest": b"\xfe\x0f\xff\x0f\xff\x7f\xff\x7f\x04"
                  b"outbound.fff/7fff7fff.ilo\noutbound.000/00010001.out\noutbound.1000/00010001.out\n",
        "strays": b"\x01\x00\x01\x00\x00\x00\x00\x00\x00"
                  b"outbound/readme.txt\noutbound/00ea00zz.out\noutbound/00ea0006.clo.tmp\nin/00ea0006.out\n",
    }
    seeds["kit_values"] = {
        "plain": b"1:234/6\n127.0.0.1:24554\ns3cret-one\n",
        "names": b"2:250/1\nbbs.example.org:24555\nPass.Word_2\n",
        "ipv6": b"32767:32767/32767\n[::1]:1\nx\n",
        "options": b"01:2/3\n-nr:1\n-md\n",
        "marks": b"1:2/3.4\n-x.example:24554\n*\n",
        "markers": b" 1:2/3 \nhost:65536\na@B@c\n",
    }
    hostile = [b"<img src=x onerror=alert(1)>", b"Caf\x82 \x1b[31m\r\n", b"</td>&amp;\"'"]
    database = b"".join(score("Player %d" % i, 100 * (i % 7) - 50, "Alpha BBS") for i in range(10))
    database += b"".join(score(hostile[i % 3], 900 + i, hostile[i % 3]) for i in range(6)) + b"\0" * 74 * 4
    top = b"".join(score("Champ %d" % i, 9000 - 100 * i, "Board %d" % i) for i in range(10))
    top += score("Old", 12000, "Old BBS")
    coordinator = [
        ("cfg", configuration("1:234/5", coordinator=True, bbs="Hub Board")),
        ("game_top", top),
        ("dat", database),
        ("idx", fixed("ALPHA BBS", 25) + fixed(hostile[0], 25)),
        ("pks", status(node, hostile[0]) + status("999999", "Gone BBS")),
        ("ghs", fixed("Old BBS", 25) + fixed("Old", 35) + struct.pack("<i", 950)),
        ("nodes", node_record(1, 234, 5, "Hub Board", hub) + node_record(1, 234, 6, hostile[1], node)
                  + node_record(2, 3, 4, "Quiet", "123")),
    ]
    seeds["standings"] = {
        "coordinator": league_files(*coordinator),
        "coordinator_short_files": league_files(*[(n, d[:len(d) // 2 + 1]) for n, d in coordinator]),
        "coordinator_only_config": league_files(coordinator[0]),
        # The history a kit's co-ordinator keeps: two nights, the second one
        # cut short, and a champion before.
        "coordinator_history": league_files(*coordinator, ("hist", (
            night(1766520000, [score(h, 900 - i, h) for i, h in enumerate(hostile)],
                  [(1766520000, h, h, 900) for h in hostile])
            + night(1766606400, [score(h, 950 - i, h) for i, h in enumerate(reversed(hostile))],
                    [(0, hostile[0], hostile[1], 950)])[:300])),
            ("chmp", champion(1, 1766000000, hostile[0], 11000, hostile[1]))),
        "member": league_files(("cfg", configuration("1:234/6")), ("game_top", top)),
        "game_folder": league_files(("top", top)),
        "game_folder_hostile": league_files(("top", b"".join(score(h, 5, h) for h in hostile))),
        "neither": b"",
    }
    if sorted(seeds) != sorted(TARGETS):
        raise SystemExit("seeds for %s, targets in targets.txt: %s"
                         % (sorted(seeds), sorted(TARGETS)))
    for target, files in seeds.items():
        directory = os.path.join(CORPUS, target)
        shutil.rmtree(directory, ignore_errors=True)
        os.makedirs(directory)
        for name, data in files.items():
            with open(os.path.join(directory, name), "wb") as out:
                out.write(data)


if __name__ == "__main__":
    main()
