"""Broken stand-ins for the kit and the module, for netsim/run --plant: each
runs the real program and then does one thing wrong, so a run shows which
of its checks names that fault. A stand-in is a small script that netsim
writes into the run's folder, naming the fault, the program it stands in
for and the real program:

    exec python3 standin.py FAULT ROLE REAL ARGS...

ROLE is "kit" (for tlm-kit: ARGS is COMMAND BBS-DIR ...) or "module" (for
TLM-IBBS, copied into every BBS's module folder by init).
"""

import os
import shutil
import signal
import subprocess
import sys

# fault: (what it does wrong, what the run says of it: a regular expression)
FAULTS = {
    "rank-short": ("the co-ordinator's ranking leaves out the last slot of its database",
                   "the top ten is not the league's"),
    "send-75": ("every send exits 75 after delivering everything", "exited 75 with nothing waiting"),
    "send-lost": ("the last member's sends say delivered and send nothing",
                  "(has 0 slots in|not its latest scores)"),
    "result-kept": ("a member's receive keeps the old TOP-IBBS.DAT", "TOP-IBBS.DAT: the top ten is not"),
    "mail-left": ("a member's receive leaves a file in its inbound", "mail left behind"),
    "wait-hidden": ("a send that leaves mail waiting exits 0",
                    "exited 0 (with mail waiting|while its peer could not be reached)"),
    "wait-mute": ("a send that leaves mail waiting exits 75 and says nothing",
                  "exited 75 without saying what waits"),
    "cycle-fails": ("the co-ordinator's first cycle exits 1 after its work", "cycle Hub BBS at .* exited 1"),
    "server-stray": ("a server leaves a process of its own behind", "left after stopping: pid"),
}


def run(argv):
    return subprocess.run(argv, stdin=sys.stdin, stdout=sys.stdout, stderr=subprocess.PIPE, text=True)


def kit(fault, real, args):
    command, folder = (args + ["", ""])[:2]
    member = os.path.basename(folder.rstrip("/")).startswith("m")   # netsim's names: h, m1, m2, ...
    if command not in ("send", "receive", "cycle"):
        if fault == "server-stray" and command == "serve" and os.fork() == 0:
            os.setsid()
            signal.signal(signal.SIGTERM, signal.SIG_IGN)
            os.execvp("sleep", ["sleep", "100000"])
        os.execv(real, [real] + args)
    if fault == "send-lost" and command == "send" and \
            os.path.basename(folder.rstrip("/")) == os.environ.get("NETSIM_LAST_MEMBER"):
        print("send: sent 1 packet, all delivered")
        return 0
    top = os.path.join(folder, "game", "TOP-IBBS.DAT")
    kept = None
    if fault == "result-kept" and command == "receive" and member and os.path.exists(top):
        with open(top, "rb") as f:
            kept = f.read()
    done = run([real] + args)
    err, code = done.stderr, done.returncode
    if kept is not None:
        with open(top, "wb") as f:
            f.write(kept)
    if fault == "mail-left" and command == "receive" and member:
        with open(os.path.join(folder, "inbound", "stray.pkt"), "wb") as f:
            f.write(b"stray")
    if command == "send" and fault == "send-75" and code == 0:
        err, code = err + "tlm-kit: mail for the co-ordinator waits in the outbound; the next run retries\n", 75
    if command == "send" and fault == "wait-hidden" and code == 75:
        err, code = "", 0
    if command == "send" and fault == "wait-mute" and code == 75:
        err = ""
    if command == "cycle" and fault == "cycle-fails" and code == 0:
        mark = os.path.join(folder, "log", "standin-cycled")
        if not os.path.exists(mark):
            open(mark, "w").close()
            err, code = err + "tlm-kit: cycle: something needs the sysop\n", 1
    sys.stderr.write(err)
    return code


def module(fault, real, args):
    """TLM-IBBS: with rank-short, -IBBSOUT ranks a database whose last slot
    is blanked, put back after."""
    database = "TLM-IBBS.DAT"
    hidden, cut = b"", 0
    if fault == "rank-short" and any(a.upper() == "-IBBSOUT" for a in args) and os.path.exists(database):
        with open(database, "r+b") as f:
            data = f.read()
            cut = max(0, len(data) - 740)     # ten records of 74 bytes
            hidden = data[cut:]
            f.seek(cut)
            f.write(b"\0" * len(hidden))
    try:
        return subprocess.run([real] + args).returncode
    finally:
        if hidden:
            with open(database, "r+b") as f:
                f.seek(cut)
                f.write(hidden)


def write(folder, fault, kit_real):
    """The stand-ins for fault in folder; gives the kit to run and the
    folder to give init as --programs (None: the real one)."""
    os.makedirs(folder, exist_ok=True)
    here = os.path.abspath(__file__)
    real_dir = os.path.dirname(os.path.realpath(kit_real))

    def script(name, role, real):
        path = os.path.join(folder, name)
        with open(path, "w") as f:
            f.write("#!/bin/sh\nexec %s %s %s %s %s \"$@\"\n" % (sys.executable, here, fault, role, real))
        os.chmod(path, 0o755)
        return path
    kit_path = script("tlm-kit", "kit", kit_real)
    programs = None
    if fault == "rank-short":
        programs = os.path.join(folder, "programs")
        os.makedirs(programs)
        script(os.path.join("programs", "TLM-IBBS"), "module", os.path.join(real_dir, "TLM-IBBS"))
        shutil.copy(os.path.join(real_dir, "DIRLIST"), programs)
    return kit_path, programs


if __name__ == "__main__":
    fault, role, real = sys.argv[1:4]
    sys.exit((kit if role == "kit" else module)(fault, real, sys.argv[4:]))
