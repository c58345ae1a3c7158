#!/usr/bin/python3
"""One whole league cycle over the real mail programs, timed: a co-ordinator
and N members, each set up by tlm-kit in its own folder with its own binkd
server on 127.0.0.1. Every member sends, the co-ordinator cycles, every
member receives; each phase is timed whole, and tlm-kit's own log says how
long each run of TLM-IBBS, crashmail and binkd took. A benchmark, not a
test: run by bench/kit_league.sh.
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
from free_ports import free_ports  # noqa: E402
from node_id import node_id  # noqa: E402


def addresses(count, hub):
    """count member addresses with distinct Node IDs (one in ten in zone 2),
    none sharing the hub's."""
    seen = {node_id(hub)}
    found = []
    net, node = 300, 1
    while len(found) < count:
        zone = 2 if len(found) % 10 == 9 else 1
        address = "%d:%d/%d" % (zone, net, node)
        node += 1
        if node > 999:
            net, node = net + 1, 1
        if node_id(address) in seen:
            continue
        seen.add(node_id(address))
        found.append(address)
    return found


def kit(binary, *args, stdin=None):
    done = subprocess.run([binary] + list(args), capture_output=True, text=True, stdin=stdin)
    if done.returncode != 0:
        sys.exit("tlm-kit %s exited %d: %s" % (" ".join(args[:2]), done.returncode,
                                               done.stderr.strip()))
    return done


def step_times(log_path, command, since_line=0):
    """Sum of the ms that tlm-kit logged for each program in runs of
    `command`, from line since_line on."""
    sums = {"module": 0, "tosser": 0, "mailer": 0}
    with open(log_path) as f:
        lines = f.readlines()[since_line:]
    for line in lines:
        match = re.search(r" %s: (TLM-IBBS|crashmail|binkd) .* in (\d+) ms$" % command, line)
        if match:
            key = {"TLM-IBBS": "module", "crashmail": "tosser", "binkd": "mailer"}[match.group(1)]
            sums[key] += int(match.group(2))
    return sums


def line_count(path):
    with open(path) as f:
        return sum(1 for _ in f)


def league(binary, members, keep):
    world = tempfile.mkdtemp(prefix="kb.", dir="/tmp")
    servers = []
    try:
        hub_address = "1:234/5"
        ports = free_ports(members + 1)
        member_addresses = addresses(members, hub_address)
        hub = os.path.join(world, "hub")
        started = time.monotonic()
        kit(binary, "init", hub, "--role", "coordinator", "--address", hub_address,
            "--name", "Hub BBS", "--sysop", "Hub Sysop", "--listen", "127.0.0.1:%d" % ports[0])
        folders = []
        for index, address in enumerate(member_addresses):
            folder = os.path.join(world, "m%d" % index)
            password = os.path.join(world, "m%d.pw" % index)
            with open(password, "w") as f:
                f.write("pw-%d-%d\n" % (index, os.getpid()))
            kit(binary, "init", folder, "--role", "member", "--address", address,
                "--name", "Member %d BBS" % index, "--sysop", "Sysop %d" % index,
                "--listen", "127.0.0.1:%d" % ports[index + 1], "--hub", hub_address,
                "--hub-host", "127.0.0.1:%d" % ports[0], "--password-file", password)
            kit(binary, "add-member", hub, "--address", address, "--name", "Member %d BBS" % index,
                "--host", "127.0.0.1:%d" % ports[index + 1], "--password-file", password)
            folders.append(folder)
        setup = time.monotonic() - started
        for folder in [hub] + folders:
            servers.append(subprocess.Popen([binary, "serve", folder], stdout=subprocess.DEVNULL,
                                            stderr=subprocess.DEVNULL, start_new_session=True))
        for folder, port in zip([hub] + folders, ports):
            log = os.path.join(folder, "log", "binkd.log")
            deadline = time.monotonic() + 20
            while time.monotonic() < deadline:
                if os.path.exists(log) and ("listen on 127.0.0.1:%d" % port) in open(log).read():
                    break
                time.sleep(0.05)
            else:
                sys.exit("the server of %s did not start" % folder)
        for index, folder in enumerate(folders):
            kit(binary, "fake-game", folder, "Ann %d:%d" % (index, 1000 + index),
                "Bob %d:%d" % (index, 500 + index))
        kit(binary, "fake-game", hub, "Hank:777")

        phases = {}
        started = time.monotonic()
        for folder in folders:
            kit(binary, "send", folder)
        phases["send"] = time.monotonic() - started
        hub_log = os.path.join(hub, "log", "tlm-kit.log")
        mark = line_count(hub_log)
        started = time.monotonic()
        kit(binary, "cycle", hub)
        phases["cycle"] = time.monotonic() - started
        started = time.monotonic()
        for folder in folders:
            kit(binary, "receive", folder)
        phases["receive"] = time.monotonic() - started

        with open(os.path.join(hub, "game", "TOP-IBBS.DAT"), "rb") as f:
            top = f.read()
        for folder in folders:
            with open(os.path.join(folder, "game", "TOP-IBBS.DAT"), "rb") as f:
                if f.read() != top:
                    sys.exit("%s: TOP-IBBS.DAT is not the hub's" % folder)
        parts = {"send": {"module": 0, "tosser": 0, "mailer": 0},
                 "receive": {"module": 0, "tosser": 0, "mailer": 0}}
        for folder in folders:
            for phase in ("send", "receive"):
                for key, value in step_times(os.path.join(folder, "log", "tlm-kit.log"),
                                             phase).items():
                    parts[phase][key] += value
        parts["cycle"] = step_times(hub_log, "cycle", mark)
        return setup, phases, parts
    finally:
        for server in servers:
            try:
                os.killpg(server.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        for server in servers:
            server.wait()
        if keep:
            print("kept: %s" % world)
        else:
            shutil.rmtree(world, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--bin", required=True, help="folder of tlm-kit, TLM-IBBS and DIRLIST")
    parser.add_argument("--sizes", default="10,100")
    parser.add_argument("--keep", action="store_true")
    args = parser.parse_args()
    binary = os.path.join(args.bin, "tlm-kit")
    rows = []
    for size in [int(s) for s in args.sizes.split(",")]:
        print("league of %d members ..." % size, file=sys.stderr)
        setup, phases, parts = league(binary, size, args.keep)
        rows.append((size, setup, phases, parts))
    print("| members | set-up (init + add-member) | whole cycle | per member | "
          "co-ordinator's cycle | its time per member |")
    print("|---|---|---|---|---|---|")
    for size, setup, phases, parts in rows:
        whole = sum(phases.values())
        print("| %d | %.2f s | %.2f s | %.0f ms | %.3f s | %.1f ms |" % (
            size, setup, whole, whole / size * 1000, phases["cycle"],
            phases["cycle"] / size * 1000))
    print()
    print("Where it goes (each phase whole, and the time tlm-kit measured around each program):")
    print("| members | phase | wall | module runs | tosser | mailer sessions | rest (tlm-kit) |")
    print("|---|---|---|---|---|---|---|")
    for size, _, phases, parts in rows:
        for phase, label in (("send", "every member's send"), ("cycle", "co-ordinator's cycle"),
                             ("receive", "every member's receive")):
            part = parts[phase]
            rest = phases[phase] - sum(part.values()) / 1000
            print("| %d | %s | %.3f s | %.3f s | %.3f s | %.3f s | %.3f s |" % (
                size, label, phases[phase], part["module"] / 1000, part["tosser"] / 1000,
                part["mailer"] / 1000, rest))


if __name__ == "__main__":
    main()
