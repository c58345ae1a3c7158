"""A league of BBSes on the simulated internet, run through the kit's command
line only (init, add-member, serve, send, receive, cycle, fake-game): each
BBS's folder, server and batch runs live in its own network namespace.

Every simulated league day ("cycle") is compressed into PERIOD seconds:
each member's game plays and the member sends at its own random moment in
the first 40% of the day, the co-ordinator's nightly cycle runs at 50%,
each member receives at its own random moment between 60% and 90%. A send
that leaves mail waiting (75) is run again an "hour" (8% of the day) later,
until the cycle, as the hourly send timer does. The
co-ordinator's server is stopped from 20% to 36% of the third day, in the
middle of the members' sends. A member's
runs never overlap each other (one timer waits for the one before, as a
scheduler's oneshot jobs do). After the last day the network heals and one
more day runs with every member's send before the cycle and every receive
after it; then the league is checked.
"""

import contextlib
import glob
import json
import os
import re
import signal
import statistics
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
from node_id import distinct_addresses  # noqa: E402

PORT = 24554
HUB_FIDO = "1:234/1"
WAIT = 75


class Stopped(Exception):
    pass


def process_tree(pid):
    """pid and all its descendants, parents first."""
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        found.append(p)
        try:
            for task in os.listdir("/proc/%d/task" % p):
                with open("/proc/%d/task/%s/children" % (p, task)) as f:
                    todo += [int(c) for c in f.read().split()]
        except OSError:
            pass
    return found


def waiting_mail(folder):
    """binkd's queue of one BBS: flow files with something in them and
    mail packets, as names relative to the BBS; and what crashmail keeps
    aside for a node that was busy, to add to the queue on its next run."""
    found = []
    for name in sorted(os.listdir(folder)):
        if not name.startswith("outbound"):
            continue
        sub = os.path.join(folder, name)
        for f in sorted(os.listdir(sub)):
            path = os.path.join(sub, f)
            if not re.match(r"^[0-9a-f]{8}\.(.lo|.ut)$", f, re.I):
                continue
            # binkd (a session of that BBS's server) may remove it between
            # the listing and this look: then it waits no more.
            try:
                if os.path.getsize(path) > 0:
                    found.append(name + "/" + f)
            except FileNotFoundError:
                pass
    attach = os.path.join(folder, "fido", "attach")
    if os.path.isdir(attach):
        found += ["fido/attach/" + f for f in sorted(os.listdir(attach)) if f.endswith((".orphan", ".pkttmp"))]
    return found


def queue_of(folder, address):
    """The waiting mail in the BBS's queue for the node at address."""
    zone, rest = address.split(":")
    net, node = rest.split("/")
    sub = "outbound" if zone == HUB_FIDO.split(":")[0] else "outbound.%03x" % int(zone)
    prefix = "%s/%04x%04x." % (sub, int(net), int(node))
    return [w for w in waiting_mail(folder) if w.startswith(prefix)]


def busy_flags(folder):
    return glob.glob(os.path.join(folder, "outbound*", "*.bsy"))


class Bbs:
    def __init__(self, league, index):
        self.index = index
        self.hub = index == 0
        self.ns = league.net.ns(index)
        self.ip = league.net.address(index)
        self.dir = os.path.join(league.world, "h" if self.hub else "m%d" % index)
        self.fido = HUB_FIDO if self.hub else league.fido[index - 1]
        self.name = "Hub BBS" if self.hub else "Member %03d BBS" % index
        self.server = None
        self.latest = None          # the last scores its game exported
        self.given = []             # every score its game exported: (player, score)
        self.clock = None           # faketime offset, or None
        self.lock = threading.Lock()


class Run:
    def __init__(self, bbs, command, start, end, code, err, waiting, when, busy, peer_waiting):
        self.bbs, self.command, self.start, self.end = bbs, command, start, end
        self.code, self.err, self.waiting, self.when = code, err, waiting, when
        self.busy = busy                    # a session held a busy flag as it started or ended
        self.peer_waiting = peer_waiting    # the hub's mail for a receiving member, at its start or end


class League:
    def __init__(self, net, world, kit, args, rng, say, t0):
        self.net, self.world, self.kit, self.args, self.rng, self.say = net, world, kit, args, rng, say
        self.fido = distinct_addresses(args.bbses - 1, taken=[HUB_FIDO])
        self.faketime = next((p for p in glob.glob("/usr/lib/*/faketime/libfaketime.so.1")), None)
        if not self.faketime:
            raise RuntimeError("no libfaketime.so.1 (apt-get install faketime)")
        self.bbses = [Bbs(self, i) for i in range(args.bbses)]
        self.hub = self.bbses[0]
        self.members = self.bbses[1:]
        self.runs = []
        self.runs_lock = threading.Lock()
        self.stop = threading.Event()
        self.t0 = t0          # the simulator's own start: its lines and the runs share a clock
        self.outages = []           # (who, start, end): a member's link cut, or "hub-server"
        self.samples = []           # (t, outgoing calls, incoming sessions) at the hub
        self.sampling = threading.Event()
        self.problems = []
        self.cycle_times = []
        self.cycle_rtts = []     # round trips measured during the cycles
        self.ranked_best = None     # (score, player, BBS) the best any cycle ranked
        # The standings as the programs read them: the real viewer, beside
        # the real kit also when a stand-in runs.
        self.viewer = os.path.join(os.path.dirname(os.path.realpath(getattr(args, "real_kit", None)
                                                                    or kit)), "TLM-SCORES")
        self.pair = None
        # --apart: the co-ordinator's cycle starts once no member is in a run
        # (nor in a session with its server), and members wait while it runs.
        self.quiet = threading.Condition()
        self.busy_members = set()
        self.cycling = False
        # Faults: which member is cut off, whose clock is wrong, which two call at once.
        m = self.members
        self.cut_member = m[0] if args.partition > 0 and m else None
        self.clock_member = m[1] if len(m) > 1 else None
        if self.clock_member:
            self.clock_member.clock = "-5h"
        if len(m) > 3:
            self.pair = (m[2], m[3])

    # ------------------------------------------------------------ running the kit
    def now(self):
        return time.monotonic() - self.t0

    def argv(self, bbs, command, *rest):
        # The preload library itself rather than the faketime wrapper, which
        # would stay as the parent of the program it runs.
        # A kit built with AddressSanitizer wants its runtime first among the
        # libraries loaded; with the clock's library preloaded it is second,
        # which is harmless, so it is told not to refuse to start.
        asan = os.environ.get("ASAN_OPTIONS", "")
        asan += (":" if asan else "") + "verify_asan_link_order=0"
        clock = (["env", "LD_PRELOAD=" + self.faketime, "FAKETIME=" + bbs.clock, "ASAN_OPTIONS=" + asan]
                 if bbs.clock else [])
        return self.net.enter(bbs.ns) + clock + [self.kit, command, bbs.dir] + list(rest)

    def kit_run(self, bbs, command, *rest, record=True, stdin=None, timeout=900):
        if self.stop.is_set():
            raise Stopped()
        start = self.now()
        when = self.faults_now()
        # A receive waits for the hub's mail for it: that as the run starts
        # and as it ends.
        peer_before = queue_of(self.hub.dir, bbs.fido) if record and command == "receive" else []
        busy_before = bool(busy_flags(bbs.dir)) if record else False
        done = subprocess.run(self.argv(bbs, command, *rest), input=stdin, capture_output=True,
                              text=True, timeout=timeout)
        end = self.now()
        waiting = waiting_mail(bbs.dir) if record else []
        busy = busy_before or (bool(busy_flags(bbs.dir)) if record else False)
        peer_waiting = peer_before + (queue_of(self.hub.dir, bbs.fido) if record and command == "receive" else [])
        if waiting and done.returncode == 0:
            # The BBS's own server may be handing that mail over in a session
            # the other side started: what it has not sent once the session
            # is over was waiting.
            deadline = time.monotonic() + 15
            while time.monotonic() < deadline and busy_flags(bbs.dir):
                time.sleep(0.05)
            waiting = [w for w in waiting_mail(bbs.dir) if w in waiting]
        if record:
            run = Run(bbs, command, start, end, done.returncode, done.stderr.strip(), waiting,
                      (when, self.faults_now()), busy, peer_waiting)
            with self.runs_lock:
                self.runs.append(run)
        elif done.returncode != 0:
            raise RuntimeError("tlm-kit %s %s exited %d: %s" % (command, bbs.dir, done.returncode,
                                                               done.stderr.strip()[:600]))
        return done

    def faults_now(self):
        t = self.now()
        return {who for who, start, end in self.outages if start <= t and (end is None or t < end)}

    # ------------------------------------------------------------ set-up
    def setup(self):
        hub = self.hub
        programs = ["--programs", self.args.programs] if getattr(self.args, "programs", None) else []
        self.kit_run(hub, "init", "--role", "coordinator", "--address", hub.fido, "--name", hub.name,
                     "--sysop", "Hub Sysop", "--listen", "%s:%d" % (hub.ip, PORT), *programs, record=False)

        def init(m):
            pw = os.path.join(self.world, "pw", "%d" % m.index)
            with open(os.open(pw, os.O_WRONLY | os.O_CREAT, 0o600), "w") as f:
                f.write("pw%d-%08x\n" % (m.index, self.rng.getrandbits(32)))
            m.password_file = pw
            self.kit_run(m, "init", "--role", "member", "--address", m.fido, "--name", m.name,
                         "--sysop", "Sysop %d" % m.index, "--listen", "%s:%d" % (m.ip, PORT),
                         "--hub", hub.fido, "--hub-host", "%s:%d" % (hub.ip, PORT),
                         "--password-file", pw, record=False)
        os.makedirs(os.path.join(self.world, "pw"), mode=0o700)
        self.parallel(init, self.members, 8)
        for m in self.members:
            self.kit_run(hub, "add-member", "--address", m.fido, "--name", m.name, "--host",
                         "%s:%d" % (m.ip, PORT), "--password-file", m.password_file, record=False)
        called = set()
        for b in self.bbses:
            with open(os.path.join(b.dir, "fido", "binkd.cfg")) as f:
                called |= set(re.findall(r"^node\s+\S+\s+([0-9.]+):", f.read(), re.M))
        strangers = called - {b.ip for b in self.bbses}
        if strangers:
            raise RuntimeError("binkd would call addresses outside the simulated network: %s"
                               % ", ".join(sorted(strangers)))
        if self.args.maxclients:
            # As a sysop would: the hub's binkd calls this many members at once.
            cfg = os.path.join(hub.dir, "fido", "binkd.cfg")
            with open(cfg) as f:
                text = f.read()
            with open(cfg, "w") as f:
                f.write(re.sub(r"^maxclients\s+\d+", "maxclients %d" % self.args.maxclients, text,
                               flags=re.M))
        self.parallel(self.serve, self.bbses, 16)

    def parallel(self, work, items, width):
        errors = []
        items = list(items)
        lock = threading.Lock()

        def worker():
            while True:
                with lock:
                    if not items or errors:
                        return
                    item = items.pop(0)
                try:
                    work(item)
                except Exception as e:       # reported once all workers are done
                    with lock:
                        errors.append(e)
        threads = [threading.Thread(target=worker) for _ in range(width)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        if errors:
            raise errors[0]

    def serve(self, bbs):
        logfile = os.path.join(bbs.dir, "log", "binkd.log")
        start = os.path.getsize(logfile) if os.path.exists(logfile) else 0
        out = open(os.path.join(bbs.dir, "log", "serve.out"), "ab")
        bbs.server = subprocess.Popen(self.argv(bbs, "serve"), stdin=subprocess.DEVNULL, stdout=out,
                                      stderr=out)
        out.close()
        want = "listen on %s:%d" % (bbs.ip, PORT)
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            if os.path.exists(logfile):
                with open(logfile, errors="replace") as f:
                    f.seek(start)
                    if want in f.read():
                        return
            if bbs.server.poll() is not None:
                break
            time.sleep(0.05)
        raise RuntimeError("the server of %s is not listening on %s:%d (log/binkd.log, log/serve.out)"
                           % (bbs.dir, bbs.ip, PORT))

    def stop_server(self, bbs, sig=signal.SIGTERM):
        if bbs.server is None:
            return
        if sig == signal.SIGKILL:
            for pid in process_tree(bbs.server.pid):
                try:
                    os.kill(pid, sig)
                except OSError:
                    pass
        else:
            bbs.server.send_signal(sig)
        try:
            bbs.server.wait(30)
        except subprocess.TimeoutExpired:
            self.problems.append("the server of %s did not stop in 30 s" % bbs.dir)
            for pid in process_tree(bbs.server.pid):
                try:
                    os.kill(pid, signal.SIGKILL)
                except OSError:
                    pass
            bbs.server.wait()
        bbs.server = None

    # ------------------------------------------------------------ the game
    def play(self, bbs, day):
        """New scores from the game: ten players, names unique per BBS and day."""
        scores = self.rng.sample(range(1000, 10**7), 10)
        latest = sorted((("b%dd%dp%d" % (bbs.index, day, k), s) for k, s in enumerate(scores)),
                        key=lambda e: -e[1])
        self.kit_run(bbs, "fake-game", *["%s:%d" % e for e in latest], record=False)
        bbs.latest = latest
        bbs.given += latest

    # ------------------------------------------------------------ the schedule
    def at(self, t):
        while True:
            left = t - self.now()
            if self.stop.is_set():
                raise Stopped()
            if left <= 0:
                return
            self.stop.wait(min(left, 0.5))

    def days(self):
        period = self.args.period
        cycles = self.args.cycles
        start = self.now() + 0.5
        self.day_start = start
        events = []          # (time, what, detail)
        cut = self.cut_member
        if cut:
            events.append((start + period * min(1, cycles - 1) - 0.01, "cut", cut))
            heal_day = min(1, cycles - 1) + self.args.partition
            if heal_day < cycles:
                events.append((start + period * heal_day - 0.01, "heal", cut))
        stop_day = min(2, cycles - 1)
        events.append((start + period * (stop_day + 0.2), "hub-down", None))
        events.append((start + period * (stop_day + 0.36), "hub-up", None))
        events.sort(key=lambda e: e[0])
        pair_day = 0
        plans = {}
        for m in self.members:
            plan = []
            for day in range(cycles):
                t = start + period * day
                send = t + period * self.rng.uniform(0.02, 0.4)
                if self.pair and m in self.pair and day == pair_day:
                    send = t + period * 0.3
                plan.append((send, "send", day))
                plan.append((t + period * self.rng.uniform(0.6, 0.9), "receive", day))
            plans[m] = plan
        hub_plan = [(start + period * (day + 0.5), "cycle", day) for day in range(cycles)]
        threads = [threading.Thread(target=self.worker, args=(m, plans[m])) for m in self.members]
        threads.append(threading.Thread(target=self.worker, args=(self.hub, hub_plan)))
        threads.append(threading.Thread(target=self.faults, args=(events,)))
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        if self.stop.is_set():
            raise Stopped()
        self.say("%d days of %.1f s run (%.1f s)" % (cycles, period, self.now() - start))

    def worker(self, bbs, plan):
        try:
            for t, what, day in plan:
                self.at(t)
                with bbs.lock, self.member_run(bbs):
                    if what == "send":
                        self.play(bbs, day)
                        done = self.kit_run(bbs, "send")
                    elif what == "receive":
                        self.kit_run(bbs, "receive")
                    else:
                        self.hub_cycle(day)
                # The hourly send timer: mail still waiting goes with the next
                # hour's send, until the co-ordinator's nightly cycle.
                retry = self.now() + 0.08 * self.args.period
                while what == "send" and done.returncode == WAIT and \
                        retry < self.day_start + self.args.period * (day + 0.45):
                    self.at(retry)
                    with bbs.lock, self.member_run(bbs):
                        done = self.kit_run(bbs, "send")
                    retry = self.now() + 0.08 * self.args.period
        except Stopped:
            pass
        except Exception as e:
            self.problems.append("%s: %s" % (bbs.dir, e))
            self.stop.set()

    @contextlib.contextmanager
    def member_run(self, bbs):
        if not self.args.apart or bbs.hub:
            yield
            return
        with self.quiet:
            while self.cycling and not self.stop.is_set():
                self.quiet.wait(0.5)
            self.busy_members.add(bbs)
        try:
            yield
        finally:
            with self.quiet:
                self.busy_members.discard(bbs)
                self.quiet.notify_all()

    def hub_cycle(self, day):
        if not self.args.apart:
            return self.cycle_now(day)
        with self.quiet:
            self.cycling = True
            # A member cut off cannot be in a session with anyone.
            deadline = time.monotonic() + 120
            while {b for b in self.busy_members if b.index not in self.net.cut} and \
                    time.monotonic() < deadline and not self.stop.is_set():
                self.quiet.wait(0.5)
        try:
            # The server's side of a session ends a moment after the caller's.
            deadline = time.monotonic() + 15
            while glob.glob(os.path.join(self.hub.dir, "outbound*", "*.bsy")) and \
                    time.monotonic() < deadline:
                time.sleep(0.05)
            self.cycle_now(day)
        finally:
            with self.quiet:
                self.cycling = False
                self.quiet.notify_all()

    def cycle_now(self, day):
        if day is not None:
            self.play(self.hub, day)
        self.sampling.set()
        sampler = threading.Thread(target=self.sample)
        sampler.start()
        # The round trip while the cycle's calls load the network and the
        # hub, a second in.
        prober = threading.Timer(1.0, lambda: self.cycle_rtts.append(self.net.round_trip()))
        prober.start()
        try:
            started = self.now()
            self.kit_run(self.hub, "cycle")
            self.cycle_times.append(self.now() - started)
            # What the cycle ranked last: the database as it ends. The
            # all-time high is at least the best score it held.
            slots = self.standings(self.hub)["bbses"]
            best = max(((e["score"], e["player"], e["bbs"]) for slot in slots for e in slot["scores"]),
                       default=None)
            if best and (not self.ranked_best or best > self.ranked_best):
                self.ranked_best = best
        finally:
            prober.cancel()          # a cycle shorter than a second has none
            prober.join()
            self.sampling.clear()
            sampler.join()

    def faults(self, events):
        try:
            for t, what, who in events:
                self.at(t)
                if what == "cut":
                    # Only between runs of the member, as a line that goes down
                    # while the BBS is idle.
                    with who.lock:
                        self.net.partition(who.index)
                        self.outages.append((who, self.now(), None))
                    self.say("%s cut off" % who.name)
                elif what == "heal":
                    self.heal(who)
                elif what == "hub-down":
                    self.outages.append(("hub-server", self.now(), None))
                    self.stop_server(self.hub)
                    self.say("the hub's server stopped")
                elif what == "hub-up":
                    self.serve(self.hub)
                    self.end_outage("hub-server")
                    self.say("the hub's server started again")
        except Stopped:
            pass
        except Exception as e:
            self.problems.append("faults: %s" % e)
            self.stop.set()

    def heal(self, who):
        if who.index in self.net.cut:
            self.net.heal(who.index)
            self.end_outage(who)
            self.say("%s healed" % who.name)

    def end_outage(self, who):
        t = self.now()
        self.outages = [(w, s, t if w == who and e is None else e) for w, s, e in self.outages]

    def last_day(self):
        """The network healed, then one more day in order: every member sends,
        the co-ordinator cycles, every member receives."""
        if self.cut_member:
            self.heal(self.cut_member)
        width = min(32, len(self.members))

        def run(command):
            def one(m):
                with self.member_run(m):
                    self.kit_run(m, command)
            return one
        self.parallel(run("send"), self.members, width)
        self.hub_cycle(None)
        self.parallel(run("receive"), self.members, width)

    def sample(self):
        """Counts, every 20 ms, the hub's calls to members (connections to
        their port) and the members' sessions with the hub's server."""
        pid = self.hub.server.pid if self.hub.server else None
        while self.sampling.is_set() and pid:
            out = inc = 0
            try:
                with open("/proc/%d/net/tcp" % pid) as f:
                    for line in f.readlines()[1:]:
                        fields = line.split()
                        local, remote, state = fields[1], fields[2], fields[3]
                        if state not in ("01", "02"):
                            continue
                        if int(remote.split(":")[1], 16) == PORT:
                            out += 1
                        elif int(local.split(":")[1], 16) == PORT:
                            inc += 1
            except OSError:
                break
            self.samples.append((self.now(), out, inc))
            time.sleep(0.02)

    # ------------------------------------------------------------ checks
    def check_codes(self):
        """Every exit code told the truth: 0 only with nothing left waiting,
        75 only with something waiting for a peer and saying what, 75 always
        while a link the run needed was cut the whole run, never anything
        else (nothing here needs a sysop)."""
        wrong = []
        for r in self.runs:
            what = "%s %s at %.1f s" % (r.command, r.bbs.name, r.start)
            # Only a cut link stops every call: while the hub's server is down
            # the hub's own calls still reach the members.
            cut = {w for w in r.when[0] & r.when[1] if w != "hub-server"}
            if not r.bbs.hub:
                cut &= {r.bbs}
            # What a receive waits for is the hub's mail for it, or the poll
            # itself while the hub could not be reached.
            unreachable = r.when[0] | r.when[1]
            if not r.bbs.hub:
                unreachable &= {r.bbs, "hub-server"}
            # A receive whose poll the hub refused as busy, or whose session
            # broke off, cannot know what waits there: a figure
            # (refused_busy), not a fault.
            refused = r.command == "receive" and re.search(r"\bbusy\b|broke off", r.err)
            # A co-ordinator's call to a member whose link was cut leaves that
            # member's mail waiting; once the link is back, the member may
            # fetch it before the queue is looked at here.
            members_cut = not r.bbs.hub and bool((r.when[0] | r.when[1]) - {r.bbs, "hub-server"})
            fetched_since = r.command == "cycle" and members_cut and re.search(r"reach", r.err)
            something = r.waiting or r.busy or (r.command == "receive" and (r.peer_waiting or unreachable)) \
                or refused or fetched_since
            if r.code not in (0, WAIT):
                wrong.append("%s exited %d: %s" % (what, r.code, r.err[:300]))
            elif r.code == 0 and r.waiting:
                wrong.append("%s exited 0 with mail waiting: %s" % (what, ", ".join(r.waiting)))
            elif r.code == 0 and cut:
                wrong.append("%s exited 0 while its peer could not be reached" % what)
            elif r.code == WAIT and not something:
                wrong.append("%s exited 75 with nothing waiting: %s" % (what, r.err[:200]))
            elif r.code == WAIT and not re.search(r"wait|reach|busy|retr|broke|next", r.err):
                wrong.append("%s exited 75 without saying what waits: %s" % (what, r.err[:300]))
        return wrong

    def standings(self, bbs, folder=""):
        """The standings as TLM-SCORES --json reads them from the BBS's folder
        (its module and game) or from one folder of it."""
        done = subprocess.run([self.viewer, "--json", os.path.join(bbs.dir, folder)],
                              capture_output=True, text=True, timeout=120)
        if done.returncode != 0:
            raise RuntimeError("TLM-SCORES --json %s exited %d: %s" % (
                os.path.join(bbs.dir, folder), done.returncode, done.stderr.strip()[:300]))
        return json.loads(done.stdout)

    def expected(self, slots):
        """The league's result from the scores this simulator gave: every
        BBS's latest scores in the order of the co-ordinator's slots (a BBS
        without one last), ranked as the league ranks, the higher score
        first and of equal scores the one earlier in the database; and the
        bounds of the all-time high."""
        order = {slot["name"]: k for k, slot in enumerate(slots)}
        entries = []
        for b in sorted(self.bbses, key=lambda b: (order.get(b.name.upper(), len(slots)), b.index)):
            entries += [(player, b.name, score) for player, score in b.latest]
        top = sorted(entries, key=lambda e: -e[2])[:10]
        given = [(score, player, b.name) for b in self.bbses for player, score in b.given]
        low = max([(top[0][2], top[0][0], top[0][1])] + ([self.ranked_best] if self.ranked_best else []))
        return top, low, max(given), {(p, n, sc) for sc, p, n in given}

    def check_league(self):
        wrong = []
        # A server's side of a session ends a moment after the caller's, and
        # holds its busy flag until then.
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline and any(
                glob.glob(os.path.join(b.dir, "outbound*", "*.[bc]sy")) for b in self.bbses):
            time.sleep(0.1)
        hub = self.standings(self.hub)
        slots = hub["bbses"]
        for b in self.bbses:
            found = [k for k, slot in enumerate(slots) if slot["name"] == b.name.upper()]
            if len(found) != 1:
                wrong.append("%s has %d slots in the co-ordinator's database" % (b.name, len(found)))
                continue
            held = [(e["player"], e["score"]) for e in slots[found[0]]["scores"] if e["player"]]
            if held != b.latest:
                wrong.append("%s: the co-ordinator's database holds %s, not its latest scores %s"
                             % (b.name, held[:2], b.latest[:2]))
            mine = {p for p, _ in b.latest}
            elsewhere = [slots[k]["slot"] for k in range(len(slots))
                         if k != found[0] and mine & {e["player"] for e in slots[k]["scores"]}]
            if elsewhere:
                wrong.append("%s's scores are also in slots %s" % (b.name, elsewhere))
        top, low, high, given = self.expected(slots)
        self.say("the league's top ten from the scores given: %s; all-time high %s to %s"
                 % (", ".join("%s %d" % (p, sc) for p, _, sc in top[:3]) + ", ...", low[0], high[0]))

        def judge(who, shown):
            got = [(e["player"], e["bbs"], e["score"]) for e in shown["top_ten"] if e["player"]]
            if got != top:
                missing = [e for e in top if e not in got]
                wrong.append("%s: the top ten is not the league's: %s" % (who, "; ".join(
                    ["place %d is %s, not %s" % (k + 1, got[k] if k < len(got) else "empty", e)
                     for k, e in enumerate(top) if k >= len(got) or got[k] != e][:2] +
                    (["missing %s" % (missing[:2],)] if missing else []))))
            high_shown = shown.get("all_time_high") or {}
            ath = (high_shown.get("player"), high_shown.get("bbs"), high_shown.get("score"))
            if ath not in given or not low[0] <= ath[2] <= high[0]:
                wrong.append("%s: the all-time high %s is not the league's (a score given, %d to %d)"
                             % (who, ath, low[0], high[0]))
        games = {}
        self.parallel(lambda b: games.__setitem__(b, self.standings(b, "game")), self.bbses, 8)
        judge("the co-ordinator's ranking of its database", hub)
        for b in self.bbses:
            judge("%s's TOP-IBBS.DAT" % b.name, games[b])
        for b in self.bbses:
            left = []
            for folder in ("inbound", "fido/bad", "fido/insecure", "fido/refused", "fido/attach", "fido/held",
                           "fido/tmp", "netmail"):
                path = os.path.join(b.dir, folder)
                left += [folder + "/" + f for f in sorted(os.listdir(path))] if os.path.isdir(path) else []
            for name in sorted(os.listdir(b.dir)):
                if name.startswith("outbound"):
                    left += [name + "/" + f for f in sorted(os.listdir(os.path.join(b.dir, name)))]
            if left:
                wrong.append("%s: mail left behind: %s" % (b.name, ", ".join(left[:8])))
        return wrong

    # ------------------------------------------------------------ figures
    def figures(self):
        fig = {}
        fig["cycle_s"] = [round(t, 3) for t in self.cycle_times]
        fig["rtt_in_cycle_ms"] = self.cycle_rtts
        regular = self.cycle_times[:-1]
        fig["cycle_last_s"] = round(self.cycle_times[-1], 3) if self.cycle_times else None
        sends = [r.end - r.start for r in self.runs if r.command == "send" and r.code == 0]
        recvs = [r.end - r.start for r in self.runs if r.command == "receive" and r.code == 0]

        def spread(values):
            if not values:
                return None
            values = sorted(values)
            return {"median": round(statistics.median(values), 3),
                    "p90": round(values[int(0.9 * (len(values) - 1))], 3),
                    "max": round(values[-1], 3)}
        fig["send_s"] = spread(sends)
        fig["receive_s"] = spread(recvs)
        fig["cycle_regular_s"] = spread(regular)
        fig["calls_at_once_max"] = max((o for _, o, _ in self.samples), default=0)
        fig["sessions_in_max"] = max((i for _, _, i in self.samples), default=0)
        codes = {}
        for r in self.runs:
            codes.setdefault(r.command, {}).setdefault(str(r.code), 0)
            codes[r.command][str(r.code)] += 1
        fig["exit_codes"] = codes
        # Sessions the hub's server refused because it ran maxservers of
        # them, against the members' runs that called it.
        calls = sum(1 for r in self.runs if not r.bbs.hub and r.command in ("send", "receive"))
        refused = 0
        log = os.path.join(self.hub.dir, "log", "binkd.log")
        if os.path.exists(log):
            with open(log, errors="replace") as f:
                refused = sum(1 for line in f if "too many servers" in line)
        receives = [r for r in self.runs if r.command == "receive"]
        busy = sum(1 for r in receives if r.code == WAIT and re.search(r"\bbusy\b", r.err))
        fig["refused_busy"] = {"sessions": refused, "member_runs": calls,
                               "receives": len(receives), "receives_busy": busy,
                               "receives_busy_pct": round(100.0 * busy / len(receives), 2) if receives else 0}
        # The co-ordinator's cycles by their steps, from the kit's own log:
        # {step: [runs, ms in all]}.
        steps = {}
        log = os.path.join(self.hub.dir, "log", "tlm-kit.log")
        if os.path.exists(log):
            with open(log, errors="replace") as f:
                for line in f:
                    m = re.search(r" cycle: (.+) done in (\d+) ms$", line)
                    if m:
                        step = steps.setdefault(m.group(1), [0, 0])
                        step[0] += 1
                        step[1] += int(m.group(2))
        fig["cycle_steps_ms"] = steps
        return fig
