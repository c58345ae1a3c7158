#!/usr/bin/env python3
"""Times the co-ordinator's -IBBSIN and -IBBSOUT against the file-system floor.

  bench.py --bin DIR --work DIR [--sizes 100,1000,10000] [--runs 15]
           [--cpus 0,1] [--timeout SECONDS] [--seed S] [--keep] [--syscalls]

DIR holds TLM-IBBS, DIRLIST, bench-floor and bench-runner. For each size N
league.py makes a co-ordinator's installation with N member packets once (the
template). Every run then times, pair by pair, whole processes on fresh copies
(copying and syncing are not timed):

  TLM-IBBS -IBBSIN    and  bench-floor in    on copies of the template
  TLM-IBBS -IBBSOUT   and  bench-floor out   on copies of the state that
                           -IBBSIN left (the floor's when ours failed)

Each run is checked against a reference that this harness works out from the
league itself: every file of the installation, byte for byte, the clock's
fields (dates and times in the log, the packets' status records and the
messages' headers) aside, and no file more or less. So every packet was
filed, every member was sent its packet and its message, and a program that
stops early or writes a wrong byte cannot look fast.

The table gives median wall times, the median of the pair-by-pair ratios
ours/floor, time per packet, peak RSS and the growth t(N)/t(previous N); then
the targets (-IBBSOUT within 1.5x, -IBBSIN within 1.3x of the floor, growth at
most 1.1 times the size factor, peak RSS under 32 MiB) and whether they are met.
Fifteen runs by default: a run of 100 members takes about 10 ms, and on a
shared machine single pairs move by a fifth, so the median of five pairs moves
by about 0.1 from one run of the benchmark to the next.
--syscalls also counts the system calls of one run of each (strace -f -c).
Exit status: 0 all runs did the whole work, 1 a run of ours failed or timed
out, 2 the harness or the floor failed.
"""
import argparse
import os
import platform
import re
import shutil
import statistics
import struct
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import league  # noqa: E402

RECORD = 74
COMMANDS = ("-IBBSIN", "-IBBSOUT")
TARGET_RATIO = {"-IBBSIN": 1.3, "-IBBSOUT": 1.5}
TARGET_RSS_KIB = 32 * 1024
TARGET_GROWTH = 1.1  # times the size factor


class HarnessFault(Exception):
    pass


def say(text):
    print(text, file=sys.stderr, flush=True)


# ------------------------------------------------------------- reference

DATE = b"##-##-####"
TIME = b"##:##:##"
LOG_LINE = re.compile(rb">\d\d-\d\d-\d{4} \d\d:\d\d:\d\d TS300 ")
LOG_HEAD = re.compile(rb"Log Created on \d\d-\d\d-\d{4} at \d\d:\d\d:\d\d")
STATUS_CLOCK = re.compile(rb"\d\d-\d\d-\d{4}\d\d:\d\d:\d\d")
HEADER_CLOCK = re.compile(rb"\d\d [A-Z][a-z][a-z] \d\d  \d\d:\d\d:\d\d")
STATUS_AT = 11 * RECORD + 53


def masked(relative, data):
    """The file's bytes with the clock's fields replaced by # signs."""
    if relative.startswith("logs/"):
        data = LOG_LINE.sub(b">" + DATE + b" " + TIME + b" TS300 ", data)
        return LOG_HEAD.sub(b"Log Created on " + DATE + b" at " + TIME, data)
    if relative.startswith("data/") and len(data) >= STATUS_AT + 18:
        if STATUS_CLOCK.fullmatch(data[STATUS_AT:STATUS_AT + 18]):
            data = data[:STATUS_AT] + DATE + TIME + data[STATUS_AT + 18:]
    if relative.startswith("netmail/") and len(data) >= 163:
        if HEADER_CLOCK.fullmatch(data[144:163]):
            data = data[:144] + b"#" * 19 + data[163:]
    return data


def log_line(text):
    return b">" + DATE + b" " + TIME + b" TS300 " + text + b"\r\n"


def fixed(text, width):
    return league.fixed(text, width)


def expected_in(template, members):
    """Every file of the installation after the co-ordinator's -IBBSIN."""
    files = read_tree(template)
    cfg = files["module/TLM-IBBS.CFG"]
    inbound = cfg[310:370].rstrip(b" ")
    index, database, table = [], [], []
    log = (b" << TLM_IBBS v3.0.0 Log Created on " + DATE + b" at " + TIME + b" >>\r\n\r\n" +
           log_line(b"Starting IBBS in CO-ORDINATOR INBOUND Mode"))
    for m in members:  # the oldest packet first
        packet = files.pop("inbound/" + m["packet"])
        index.append(packet[10:35].upper())
        database.append(packet[:740])
        table.append(packet[11 * RECORD:12 * RECORD])
        log += log_line(b"Scanning File: " + (inbound + b"\\" + m["packet"].encode()).upper())
    files["module/TLM-IBBS.IDX"] = b"".join(index)
    files["module/TLM-IBBS.DAT"] = b"".join(database)
    files["module/TLM-IBBS.PKS"] = b"".join(table)
    files["game/TOLM.PLK"] = b"TOLM.PLK  "
    files["logs/TLM-IBBS.LOG"] = log
    return files


def place_record(record):
    if record is None:
        return b" " * 70 + b"\0" * 4
    return (record[:10] + fixed(record[10:35].rstrip(b" "), 25) +
            fixed(record[35:70].rstrip(b" "), 35) + record[70:74])


def expected_out(before, members, data_host_path):
    """Every file after -IBBSOUT, from the files -IBBSIN left."""
    files = dict(before)
    cfg = files["module/TLM-IBBS.CFG"]
    own_name = cfg[475:509].rstrip(b" ")
    own_address = cfg[0:35].rstrip(b" ")
    attach, direct = cfg[430] == 5, cfg[432] == 5
    own_zone, own_net, own_node = struct.unpack_from("<hhh", cfg, 434)

    export = files["game/TOLM.IBT"]
    records = [export[i:i + RECORD] for i in range(0, len(export) // RECORD * RECORD, RECORD)][:10]
    version = records[-1][10:35] if records else b""
    own = b"".join(r[:10] + fixed(own_name, 25) + r[35:] for r in records)
    key = fixed(own_name.upper(), 25)
    index = files["module/TLM-IBBS.IDX"]
    slots = [index[i:i + 25] for i in range(0, len(index) // 25 * 25, 25)]
    if key in slots:
        slot = slots.index(key)
    else:
        slot = len(slots)
        files["module/TLM-IBBS.IDX"] = index[:len(slots) * 25] + key
    database = bytearray(files["module/TLM-IBBS.DAT"])
    at = slot * 740
    if len(database) < at:
        database += b"\0" * (at - len(database))
    database[at:at + len(own)] = own
    files["module/TLM-IBBS.DAT"] = bytes(database)

    top = []  # (score, record), best first; an equal score never passes
    for i in range(0, len(database) // RECORD * RECORD, RECORD):
        score = struct.unpack_from("<i", database, i + 70)[0]
        if score <= 0 or (len(top) == 10 and score <= top[-1][0]):
            continue
        place = len(top)
        while place > 0 and score > top[place - 1][0]:
            place -= 1
        top.insert(place, (score, bytes(database[i:i + RECORD])))
        del top[10:]
    body = b"".join(place_record(r) for _, r in top) + place_record(None) * (10 - len(top))
    high = files.get("module/TLM-IBBS.GHS", b"\0" * 64).ljust(64, b"\0")
    if struct.unpack_from("<i", high, 60)[0] <= (top[0][0] if top else 0):
        high = body[10:74]
    files["module/TLM-IBBS.GHS"] = high
    body += body[:10] + high
    files["game/TOP-IBBS.DAT"] = body
    del files["game/TOLM.PLK"]

    digit = lambda p: (version[p - 1] - 48) if len(version) >= p and 48 <= version[p - 1] <= 57 else 0
    status_tail = (fixed(cfg[475:509], 34) + b" " + struct.pack("<hhh", digit(7), digit(9), digit(11)) +
                   struct.pack("<hhh", 3, 0, 0) + DATE + TIME + b"   ")
    attribute = (403 if attach else 401) - (0 if direct else 128)
    flags = b"FLAGS KFS DIR" if direct else b"FLAGS KFS"
    ctl = files.get("module/PACKET.CTL", b"")
    sequence = struct.unpack("<h", ctl[:2])[0] if len(ctl) >= 2 else 0
    number = 2  # the netmail directory starts empty; 1.MSG is the high-water mark
    log = files["logs/TLM-IBBS.LOG"] + log_line(b"Starting TLM-IBBS in CO-ORDINATOR OUTBOUND Mode")
    nodes = files["module/TLM-NODE.DAT"]
    for r in range(0, len(nodes) // 47 * 47, 47):
        zone, net, node = struct.unpack_from("<hhh", nodes, r)
        ident = nodes[r + 41:r + 47]
        if (zone, net, node) == (own_zone, own_net, own_node):
            continue
        sequence = 1 if sequence < 1 or sequence == 999 else sequence + 1
        name = f"{league.packet_prefix(ident)}.{sequence:03d}"
        files["data/" + name] = body + ident + status_tail
        destination = f"{zone}:{net}/{node}".encode()
        subject = (data_host_path + "/" + name).encode()
        header = bytearray(190)
        header[0:8] = b"TLM-IBBS"
        header[36:46] = b"Tolm Slots"
        header[72:72 + len(subject)] = subject
        header[144:163] = b"#" * 19
        struct.pack_into("<hhhhhhhh", header, 164, 1, node, own_node, 0, own_net, net, zone, own_zone)
        struct.pack_into("<h", header, 186, attribute)
        message_name = f"{number}.msg"
        files["netmail/" + message_name] = bytes(header) + (
            b"\x01IBBS: " + destination + b" " + own_address + b"\n\r" +
            b"\x01INTL " + destination + b" " + own_address + b"\n\r" +
            b"\x01" + flags + b"\n\r" + b"\x01TID: TLM-IBBS 300\n\r\0")
        log += log_line(b"File: " + name.encode() + b", attached to " + message_name.encode() +
                        b" for " + destination)
        number += 1
    files["module/PACKET.CTL"] = struct.pack("<h", sequence)
    files["logs/TLM-IBBS.LOG"] = log
    return files


def read_tree(root):
    files = {}
    for folder in sorted(p for p in Path(root).iterdir() if p.is_dir()):
        for entry in os.scandir(folder):
            if entry.is_file():
                files[f"{folder.name}/{entry.name}"] = masked(
                    f"{folder.name}/{entry.name}", Path(entry.path).read_bytes())
            else:
                files[f"{folder.name}/{entry.name}/"] = b"(not a file)"
    return files


def differences(root, want):
    got = read_tree(root)
    problems = []
    missing = sorted(set(want) - set(got))
    extra = sorted(set(got) - set(want))
    if missing:
        problems.append(f"{len(missing)} files missing (first {missing[0]})")
    if extra:
        problems.append(f"{len(extra)} files too many (first {extra[0]})")
    wrong = sorted(k for k in set(want) & set(got) if want[k] != got[k])
    if wrong:
        k = wrong[0]
        at = next((i for i, (a, b) in enumerate(zip(want[k], got[k])) if a != b),
                  min(len(want[k]), len(got[k])))
        problems.append(f"{len(wrong)} files differ (first {k} at byte {at}, "
                        f"{len(got[k])} bytes, want {len(want[k])})")
    return problems


# ------------------------------------------------------------- running

def timed(runner, command, cwd, out, timeout):
    result = Path(str(out) + ".res")
    with open(out, "wb") as sink:
        p = subprocess.run([str(runner), str(result), str(timeout), *command], cwd=cwd,
                           stdin=subprocess.DEVNULL, stdout=sink, stderr=subprocess.STDOUT,
                           timeout=timeout + 60)
    if p.returncode != 0:
        raise HarnessFault(f"bench-runner failed with {p.returncode} for {command}")
    wall, user, system, rss, code, timed_out = result.read_text().split()
    return {"wall": float(wall), "cpu": float(user) + float(system), "rss": int(rss),
            "code": int(code), "timed_out": timed_out == "1", "problems": []}


def fresh(source, target):
    """A fresh copy, on disk, as the mail program leaves its files."""
    if target.exists():
        shutil.rmtree(target)
    shutil.copytree(source, target, symlinks=True)
    os.sync()


def tail(path, lines=3):
    try:
        text = Path(path).read_bytes().decode("utf-8", "replace")
    except OSError:
        return ""
    return " | ".join([l for l in text.splitlines() if l.strip()][-lines:])


def settle(run, label, out, root, want):
    if run["timed_out"]:
        run["problems"].append("timed out")
    elif run["code"] != 0:
        run["problems"].append(f"exit code {run['code']}: {tail(out)}")
    else:
        run["problems"] += differences(root, want)
    if run["problems"]:
        say(f"    {label}: FAILED: {'; '.join(run['problems'])}")
    return not run["problems"]


def count_syscalls(command, cwd, out):
    trace = Path(str(out) + ".strace")
    with open(out, "wb") as sink:
        subprocess.run(["strace", "-f", "-c", "-o", str(trace), *command], cwd=cwd,
                       stdin=subprocess.DEVNULL, stdout=sink, stderr=subprocess.STDOUT)
    for line in trace.read_text().splitlines():
        fields = line.split()
        if fields and fields[-1] == "total":
            return int(fields[3] if len(fields) >= 5 else fields[2])
    return None


# ------------------------------------------------------------- report

def median(runs, key="wall"):
    values = [r[key] for r in runs if not r["problems"]]
    return statistics.median(values) if values else None


def summarize(results, sizes):
    rows = []
    for command in COMMANDS:
        previous = {}
        for n in sizes:
            res = results[n][command]
            row = {"command": command, "n": n}
            for side in ("ours", "floor"):
                runs = res[side]
                good = [r for r in runs if not r["problems"]]
                m = median(runs)
                row[side] = m
                row[side + "_rss"] = max((r["rss"] for r in good), default=None)
                row[side + "_failed"] = len(runs) - len(good)
                p = previous.get(side)
                row[side + "_growth"] = (m / p[1], n / p[0]) if m and p else None
                if m:
                    previous[side] = (n, m)
            pairs = [o["wall"] / f["wall"] for o, f in zip(res["ours"], res["floor"])
                     if not o["problems"] and not f["problems"] and f["wall"] > 0]
            row["ratio"] = statistics.median(pairs) if pairs else None
            row["syscalls"] = results[n].get("syscalls", {}).get(command)
            rows.append(row)
    return rows


def seconds(v):
    if v is None:
        return "FAIL"
    return f"{v * 1000:.1f} ms" if v < 1 else f"{v:.2f} s"


def growth(v):
    if v is None:
        return "-"
    g, factor = v
    return f"{g:.1f}" if abs(factor - 10) < 1e-9 else f"{g:.1f} (x{factor:g})"


def report(rows, runs):
    head = ("command", "N", "ours", "floor", "ours/floor", "ours/pkt", "floor/pkt",
            "ours RSS", "floor RSS", "ours growth", "floor growth")
    with_syscalls = any(r["syscalls"] for r in rows)
    if with_syscalls:
        head += ("syscalls/pkt ours", "floor")
    lines = [head]
    for r in rows:
        line = (r["command"], f"{r['n']:,}",
                seconds(r["ours"]) + (f" ({r['ours_failed']} failed)" if r["ours_failed"] else ""),
                seconds(r["floor"]),
                "-" if r["ratio"] is None else f"{r['ratio']:.2f}",
                "-" if r["ours"] is None else f"{r['ours'] / r['n'] * 1e6:.0f} us",
                "-" if r["floor"] is None else f"{r['floor'] / r['n'] * 1e6:.0f} us",
                "-" if r["ours_rss"] is None else f"{r['ours_rss'] / 1024:.1f} MiB",
                "-" if r["floor_rss"] is None else f"{r['floor_rss'] / 1024:.1f} MiB",
                growth(r["ours_growth"]), growth(r["floor_growth"]))
        if with_syscalls:
            s = r["syscalls"] or (None, None)
            line += tuple("-" if v is None else f"{v / r['n']:.1f}" for v in s)
        lines.append(line)
    widths = [max(len(l[i]) for l in lines) for i in range(len(head))]
    for l in lines:
        print("  ".join(c.rjust(w) if i else c.ljust(w) for i, (c, w) in enumerate(zip(l, widths))))
    print(f"medians of {runs} runs; ours/floor: median of the pair-by-pair ratios; growth: "
          "t(N)/t(previous N); RSS: peak over the runs")

    missed = []
    for r in rows:
        limit = TARGET_RATIO[r["command"]]
        if r["ratio"] is None or r["ratio"] > limit:
            missed.append(f"{r['command']} N={r['n']}: ratio "
                          f"{'-' if r['ratio'] is None else format(r['ratio'], '.2f')} > {limit}")
        if r["ours_rss"] is not None and r["ours_rss"] >= TARGET_RSS_KIB:
            missed.append(f"{r['command']} N={r['n']}: peak RSS {r['ours_rss'] / 1024:.1f} MiB")
        g = r["ours_growth"]
        if g and g[0] > TARGET_GROWTH * g[1]:
            missed.append(f"{r['command']} N={r['n']}: growth {g[0]:.1f} for x{g[1]:g}")
    print("targets (-IBBSOUT <= 1.5x, -IBBSIN <= 1.3x the floor, growth <= 1.1x the size "
          "factor, peak RSS < 32 MiB): " + ("met" if not missed else "MISSED: " + "; ".join(missed)))


# ------------------------------------------------------------- main

def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--bin", required=True)
    ap.add_argument("--work", required=True, help="a short, empty directory")
    ap.add_argument("--sizes", default="100,1000,10000")
    ap.add_argument("--runs", type=int, default=15)
    ap.add_argument("--timeout", type=float, default=600.0)
    ap.add_argument("--cpus", help="run everything on these CPUs, e.g. 0,1")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--keep", action="store_true", help="keep the last league's files")
    ap.add_argument("--syscalls", action="store_true", help="also count system calls (strace)")
    args = ap.parse_args()
    try:
        sizes = [int(s) for s in args.sizes.split(",") if s.strip()]
    except ValueError:
        ap.error("--sizes takes numbers separated by commas")
    if not sizes or min(sizes) < 1 or args.runs < 1:
        ap.error("sizes and runs must be positive")
    if args.syscalls and shutil.which("strace") is None:
        ap.error("--syscalls needs strace")
    if args.cpus:
        os.sched_setaffinity(0, {int(c) for c in args.cpus.split(",")})

    bin_dir = Path(args.bin).resolve()
    ours, floor, runner = bin_dir / "TLM-IBBS", bin_dir / "bench-floor", bin_dir / "bench-runner"
    work = Path(args.work).resolve()
    cpus = sorted(os.sched_getaffinity(0))
    say(f"bench: {platform.node()} {platform.release()}, {len(cpus)} CPUs, work {work}, "
        f"sizes {sizes}, runs {args.runs}")

    results = {}
    status = 0
    try:
        for n in sizes:
            base = work / f"n{n}"
            template, w, state = base / "t", base / "w", base / "s"
            say(f"n={n}: making the league")
            members = league.make(str(w), n, args.seed)
            w.rename(template)  # the configuration names w: every run works on a copy there
            cfg = (template / "module" / "TLM-IBBS.CFG").read_bytes()
            data_path = os.path.realpath(cfg[190:250].rstrip(b" ").decode())
            want_in = expected_in(template, members)
            want_out = expected_out(want_in, members, data_path)
            res = {c: {"ours": [], "floor": []} for c in COMMANDS}
            results[n] = res
            out = base / "out.txt"
            module = w / "module"
            for k in range(1, args.runs + 1):
                line = [f"  n={n} run {k}/{args.runs}: -IBBSIN"]
                fresh(template, w)
                a = timed(runner, [str(ours), "-IBBSIN"], module, out, args.timeout)
                ours_ok = settle(a, "TLM-IBBS -IBBSIN", out, w, want_in)
                res["-IBBSIN"]["ours"].append(a)
                if ours_ok:
                    fresh(w, state)
                fresh(template, w)
                b = timed(runner, [str(floor), "in"], module, out, args.timeout)
                if not settle(b, "bench-floor in", out, w, want_in):
                    raise HarnessFault("the floor's -IBBSIN did not do the work")
                res["-IBBSIN"]["floor"].append(b)
                if not ours_ok:
                    fresh(w, state)
                line.append(f"{a['wall']:.4f}s floor {b['wall']:.4f}s | -IBBSOUT")

                fresh(state, w)
                c = timed(runner, [str(ours), "-IBBSOUT"], module, out, args.timeout)
                settle(c, "TLM-IBBS -IBBSOUT", out, w, want_out)
                res["-IBBSOUT"]["ours"].append(c)
                fresh(state, w)
                d = timed(runner, [str(floor), "out"], module, out, args.timeout)
                if not settle(d, "bench-floor out", out, w, want_out):
                    raise HarnessFault("the floor's -IBBSOUT did not do the work")
                res["-IBBSOUT"]["floor"].append(d)
                line.append(f"{c['wall']:.4f}s floor {d['wall']:.4f}s")
                say(" ".join(line))
            if args.syscalls:
                counts = {}
                for command, floor_word, start in (("-IBBSIN", "in", template), ("-IBBSOUT", "out", state)):
                    fresh(start, w)
                    mine = count_syscalls([str(ours), command], module, out)
                    fresh(start, w)
                    bare = count_syscalls([str(floor), floor_word], module, out)
                    counts[command] = (mine, bare)
                results[n]["syscalls"] = counts
            if any(r["problems"] for c in COMMANDS for r in res[c]["ours"]):
                status = 1
            if not args.keep or n != sizes[-1]:
                shutil.rmtree(base)
    except (HarnessFault, subprocess.CalledProcessError) as e:
        say(f"bench: {e}")
        return 2
    report(summarize(results, sizes), args.runs)
    return status


if __name__ == "__main__":
    sys.exit(main())
