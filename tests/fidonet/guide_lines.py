#!/usr/bin/env python3
"""Whether lines the kit printed are in the sysop's guide's tables.

    guide_lines.py GUIDE < LINES

Every code span in a table row of the guide's troubleshooting section is a
sample of a line: its words in capitals (ADDR, BBS-DIR, NAME, N, ...)
stand for any text, "..." for anything. Each line read (one a line, with
or without the "tlm-kit: " prefix) must match one sample whole. Prints
each line that matches none and exits 1 when there is any.
"""
import re
import sys

# The guide's placeholders; anything else in capitals is the kit's own text.
PLACEHOLDERS = {
    "ADDR", "OWN-ADDR", "BBS-DIR", "DIR", "NAME", "TEXT", "WHY", "PATH",
    "FILE", "FILES", "FOLDER", "N", "M", "Z", "AGE", "WHEN", "CAUSE", "ROLE",
    "WORD", "KEY", "PROGRAM", "COMMAND", "HOST:PORT", "NNNNNNNN", "WHAT",
    "REASON",
}


def samples(guide):
    """The code spans of each row's first cell (what the kit says), those
    with some words of the kit's own."""
    section = guide.split("## Troubleshooting", 1)[-1]
    found = []
    for row in section.splitlines():
        if not row.startswith("|") or row.startswith("|---"):
            continue
        said = row.split(" | ", 1)[0]
        for span in re.findall(r"`([^`]+)`", said):
            if len(pattern_text(span, "")) >= 12:
                found.append(span)
    return found


def pattern_text(sample, wildcard=".+"):
    """The literal text of a sample, each placeholder as `wildcard`."""
    tokens = re.split(r"(\.\.\.|[A-Z][A-Z:-]*[A-Z]|\b[NMZ]\b)", sample)
    return "".join(
        wildcard if token == "..." or token in PLACEHOLDERS else token
        for token in tokens)


def pattern(sample):
    tokens = re.split(r"(\.\.\.|[A-Z][A-Z:-]*[A-Z]|\b[NMZ]\b)", sample)
    parts = []
    for token in tokens:
        if token == "...":
            parts.append(".*")
        elif token in PLACEHOLDERS:
            parts.append(".+")
        else:
            parts.append(re.escape(token))
    return re.compile("".join(parts) + r"\Z")


def main():
    with open(sys.argv[1], encoding="utf-8") as file:
        compiled = [pattern(s) for s in samples(file.read())]
    missing = 0
    for line in sys.stdin.read().splitlines():
        line = line.removeprefix("tlm-kit: ")
        if line and not any(p.match(line) for p in compiled):
            print("not in the guide: " + line)
            missing += 1
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
