#!/usr/bin/env python3
"""Write the history a kit's co-ordinator keeps for a benchmark's league:
NIGHTS nights of the season (TLM-HIST.DAT) and ten past champions
(TLM-CHMP.DAT), into the module folder beside its BBS index.

    history.py MODULE-DIR NIGHTS

Every night holds a top-ten, the all-time high and one record for each BBS
of the BBS index (TLM-IBBS.IDX), best first; the top-ten's order changes
from night to night, so every place has moved. The layout is the one
src/exchange/history_file.h describes.
"""
import os
import struct
import sys

RECORD = 74
DAY = 86400


def fixed(data, width):
    return data[:width].ljust(width, b" ")


def score(player, points, bbs):
    return b" " * 10 + fixed(bbs, 25) + fixed(player, 35) + struct.pack("<i", points)


def main():
    module, nights = sys.argv[1], int(sys.argv[2])
    with open(os.path.join(module, "TLM-IBBS.IDX"), "rb") as f:
        index = f.read()
    names = [index[at:at + 25].rstrip(b" \0") for at in range(0, len(index) - 24, 25)]
    bbses = b"".join(struct.pack("<q", 1766520000) + bytes(2) + fixed(name, 25)
                     + fixed(b"Player %d" % n, 35) + struct.pack("<i", 100000 - n)
                     for n, name in enumerate(names))
    start = 1766520000 - nights * DAY
    with open(os.path.join(module, "TLM-HIST.DAT"), "wb") as out:
        for night in range(nights):
            head = b"TLMNIGHT" + struct.pack("<qiii", start + night * DAY, 10, 1, len(names)) + bytes(46)
            order = [(place + night) % 10 for place in range(10)]
            places = b"".join(score(b"Player %d" % p, 100000 - p, names[p % len(names)]) for p in order)
            out.write(head + places + score(b"Player 0", 100000, names[0]) + bbses)
    with open(os.path.join(module, "TLM-CHMP.DAT"), "wb") as out:
        for season in range(1, 11):
            out.write(struct.pack("<hq", season, start - (11 - season) * 30 * DAY)
                      + fixed(names[season % len(names)], 25) + fixed(b"Champion %d" % season, 35)
                      + struct.pack("<i", 90000 + season))


if __name__ == "__main__":
    main()
