"""The simulated internet: one network namespace per BBS, joined by a bridge
that lives in a namespace of its own, each BBS's link delayed, jittered and
lossy through a vde switch and a wirefilter, partitions cut with nftables.

    host i: eth0 (198.18.x.y) --veth-- v<i> in the network namespace
    v<i> and tap ta<i> on bridge b<i>; vde_switch (hub mode) on ta<i>;
    wirefilter between that switch and tap tb<i>; tb<i> on the bridge br0.

A frame from one BBS to another passes two wirefilters (the sender's link
and the receiver's), each delaying it by its link's one-way delay: a round
trip crosses four, so a link's delay is a quarter of the round trip it
stands for. The network namespace has no address at all; the hosts know
only the simulated network's own prefix, so nothing has a way out.
"""

import ipaddress
import json
import os
import subprocess
import sys
import time

NETWORK = ipaddress.ip_network("198.18.0.0/16")  # set aside for benchmarks: never routed
NFT_TABLE = "netsim"
# Time every switch of the network has to make its control socket, however
# many there are and however loaded the machine.
SWITCH_START_S = 60


def run(argv, check=True, **kwargs):
    if "input" not in kwargs:
        kwargs["stdin"] = subprocess.DEVNULL
    done = subprocess.run(argv, capture_output=True, text=True, **kwargs)
    if check and done.returncode != 0:
        raise RuntimeError("%s exited %d: %s" % (" ".join(argv[:6]), done.returncode,
                                                 (done.stderr or done.stdout).strip()[:400]))
    return done


class Net:
    def __init__(self, prefix, world, hosts, rtt_ms, loss_pct, rng, cut="reject"):
        self.prefix, self.world, self.hosts = prefix, world, hosts
        self.core = prefix + "-net"
        self.rtt_ms, self.loss_pct = rtt_ms, loss_pct
        self.rng = rng
        self.procs = []      # vde switches and wirefilters, all in the network namespace
        self.links = {}      # host -> (delay ms, jitter ms, loss %)
        self.made = []       # namespaces made, in order
        self.cut = set()
        # reject: each side hears at once that the other cannot be reached,
        # as from a router that lost the route (a table in the two hosts);
        # drop: a black hole on the link (the network's bridge), calls wait
        # for binkd's connect-timeout.
        self.cut_mode = cut
        self.host_tables = set()

    # ------------------------------------------------------------ names
    def ns(self, i):
        return "%s-%d" % (self.prefix, i)

    def address(self, i):
        return str(NETWORK.network_address + 256 * (1 + i // 200) + 10 + i % 200)

    @staticmethod
    def mac(i):
        return "02:4e:53:00:%02x:%02x" % (i >> 8, i & 255)

    def enter(self, ns):
        return ["nsenter", "--net=/run/netns/" + ns, "--"]

    # ------------------------------------------------------------ building
    def build(self):
        names = [self.core] + [self.ns(i) for i in range(self.hosts)]
        self._batch(None, ["netns add " + n for n in names])
        self.made = names
        for n in names:
            # No IPv6 anywhere: the hosts talk over the simulated IPv4 network only.
            run(self.enter(n) + ["sh", "-c", "echo 1 >/proc/sys/net/ipv6/conf/all/disable_ipv6 && "
                                 "echo 1 >/proc/sys/net/ipv6/conf/default/disable_ipv6"])
        core = ["link set lo up", "link add br0 type bridge", "link set br0 up"]
        for i in range(self.hosts):
            core += ["link add v%d type veth peer name eth0 netns %s" % (i, self.ns(i)),
                     "link add b%d type bridge" % i,
                     "tuntap add dev ta%d mode tap" % i, "tuntap add dev tb%d mode tap" % i,
                     "link set v%d master b%d" % (i, i), "link set ta%d master b%d" % (i, i),
                     "link set tb%d master br0" % i]
            core += ["link set %s%d up" % (d, i) for d in ("v", "b", "ta", "tb")]
        self._batch(self.core, core)
        # Every host's address in the bridge's table from the start: a frame
        # to a host it has not heard from yet would go out of all its ports,
        # through every link's wirefilter and switch, and with a thousand
        # hosts that flood costs more than the round trip it is part of.
        self._bridge_batch(self.core, ["fdb add %s dev tb%d master static" % (self.mac(i), i)
                                       for i in range(self.hosts)])
        for i in range(self.hosts):
            lines = ["link set lo up", "link set eth0 address " + self.mac(i),
                     "addr add %s/%d dev eth0" % (self.address(i), NETWORK.prefixlen),
                     "link set eth0 up"]
            # Static neighbours: with hundreds of hosts, ARP through the
            # delayed links would only add noise. Members talk to the hub.
            peers = range(1, self.hosts) if i == 0 else [0]
            lines += ["neigh replace %s lladdr %s dev eth0 nud permanent"
                      % (self.address(j), self.mac(j)) for j in peers]
            self._batch(self.ns(i), lines)
        for i in range(self.hosts):
            base = self.rtt_ms / 4.0
            delay = base * self.rng.uniform(0.8, 1.2) if base > 0 else 0.0
            jitter = delay * 0.1
            # A frame between two BBSes crosses two wirefilters.
            loss = 100.0 * (1 - (1 - self.loss_pct / 100.0) ** 0.5)
            self.links[i] = (delay, jitter, loss)
        # Every link's switch first, then each wirefilter once its switch's
        # control socket is there: the switches start side by side.
        os.makedirs(os.path.join(self.world, "vde"), exist_ok=True)
        switches = [self._switch(i) for i in range(self.hosts)]
        deadline = time.monotonic() + SWITCH_START_S
        for i, switch in enumerate(switches):
            self._wait_switch(i, switch, deadline)
            self._wirefilter(i, *self.links[i])
        run(self.enter(self.core) + ["nft", "-f", "-"], input=(
            "table bridge %s {\n set cut { type ifname; }\n"
            " chain forward { type filter hook forward priority 0; policy accept;\n"
            "  iifname @cut drop\n  oifname @cut drop\n }\n}\n" % NFT_TABLE))

    def _batch(self, ns, lines, tool="ip"):
        argv = [tool] + (["-n", ns] if ns else []) + ["-batch", "-"]
        done = subprocess.run(argv, input="\n".join(lines) + "\n", capture_output=True, text=True)
        if done.returncode != 0:
            raise RuntimeError("%s -batch in %s: %s" % (tool, ns or "the host", done.stderr.strip()[:400]))

    def _bridge_batch(self, ns, lines):
        self._batch(ns, lines, tool="bridge")

    def _sock(self, i):
        return os.path.join(self.world, "vde", str(i))

    def _log(self, i):
        return open(os.path.join(self.world, "vde", "%d.log" % i), "ab")

    def _switch(self, i):
        # Both read commands from standard input and end at its end: a pipe
        # that is never written keeps them running.
        with self._log(i) as logf:
            switch = subprocess.Popen(self.enter(self.core) + ["vde_switch", "--hub", "--tap", "ta%d" % i,
                                                               "--sock", self._sock(i)],
                                      stdin=subprocess.PIPE, stdout=logf, stderr=logf)
        self.procs.append(switch)
        return switch

    def _wait_switch(self, i, switch, deadline):
        """Until the switch's control socket is there; an error once the
        switch has ended or the deadline has passed."""
        ctl = os.path.join(self._sock(i), "ctl")
        while not os.path.exists(ctl):
            if switch.poll() is not None:
                raise RuntimeError("vde_switch of link %d ended (exit %d): vde/%d.log"
                                   % (i, switch.returncode, i))
            if time.monotonic() > deadline:
                raise RuntimeError("vde_switch of link %d has no control socket after %d s"
                                   % (i, SWITCH_START_S))
            time.sleep(0.005)

    def _wirefilter(self, i, delay, jitter, loss):
        argv = ["wirefilter", "-v", "%s:tap://tb%d" % (self._sock(i), i)]
        if delay > 0:
            argv += ["-d", "%d+%d" % (round(delay), round(jitter))]
        if loss > 0:
            argv += ["-l", "%.3f" % loss]
        with self._log(i) as logf:
            self.procs.append(subprocess.Popen(self.enter(self.core) + argv, stdin=subprocess.PIPE,
                                               stdout=logf, stderr=logf))

    # ------------------------------------------------------------ faults
    def partition(self, i):
        """Cuts host i off from the hub (host 0)."""
        self.cut.add(i)
        if self.cut_mode == "drop":
            self._nft(self.core, "add element bridge %s cut { \"v%d\" }" % (NFT_TABLE, i))
            return
        for here, there in ((i, 0), (0, i)):
            if here not in self.host_tables:
                run(self.enter(self.ns(here)) + ["nft", "-f", "-"], input=(
                    "table inet %s {\n set cut { type ipv4_addr; }\n"
                    " chain out { type filter hook output priority 0; policy accept;\n"
                    "  ip daddr @cut reject with icmp type host-unreachable\n }\n"
                    " chain in { type filter hook input priority 0; policy accept;\n"
                    "  ip saddr @cut drop\n }\n}\n" % NFT_TABLE))
                self.host_tables.add(here)
            self._nft(self.ns(here), "add element inet %s cut { %s }" % (NFT_TABLE, self.address(there)))

    def heal(self, i):
        self.cut.discard(i)
        if self.cut_mode == "drop":
            self._nft(self.core, "delete element bridge %s cut { \"v%d\" }" % (NFT_TABLE, i))
            return
        for here, there in ((i, 0), (0, i)):
            self._nft(self.ns(here), "delete element inet %s cut { %s }" % (NFT_TABLE, self.address(there)))

    def _nft(self, ns, command):
        run(self.enter(ns) + ["nft", command])

    # ------------------------------------------------------------ looking
    def outside_routes(self):
        """Every route of every namespace made that leads anywhere but the
        simulated network (or a namespace's own loopback)."""
        found = []
        for n in self.made:
            for family in ("-4", "-6"):
                done = run(["ip", "-n", n, "-j", family, "route", "show", "table", "all"])
                for route in json.loads(done.stdout or "[]"):
                    dst = route.get("dst", "")
                    if route.get("type") in ("local", "broadcast") and route.get("dev") == "lo":
                        continue
                    try:
                        net = ipaddress.ip_network(dst, strict=False)
                    except ValueError:
                        found.append("%s: %s" % (n, route))
                        continue
                    if route.get("dev") == "lo" and net.is_loopback:
                        continue
                    if net.version == 4 and net.subnet_of(NETWORK):
                        continue
                    found.append("%s: %s" % (n, route))
        return found

    def round_trip(self, members=20):
        """The round trip from the hub to up to `members` members, spread
        over the network, at once: the time a connection to a closed port
        takes to be refused (one round trip, no server). "median M, p90 P"
        in ms."""
        code = ("import socket,sys,threading,time\nts=[]\n"
                "def one(h):\n s=socket.socket();s.settimeout(5);t=time.monotonic()\n"
                " try: s.connect((h,9))\n except ConnectionRefusedError: ts.append(time.monotonic()-t)\n"
                " except OSError: pass\n s.close()\n"
                "th=[threading.Thread(target=one,args=(h,)) for h in sys.argv[1:]]\n"
                "[t.start() for t in th];[t.join() for t in th];ts.sort()\n"
                "print('median %.1f, p90 %.1f' % (ts[len(ts)//2]*1000, ts[int(0.9*(len(ts)-1))]*1000)"
                " if ts else 'none')\n")
        step = max(1, (self.hosts - 1) // members)
        sample = [self.address(i) for i in range(1, self.hosts, step)][:members]
        done = subprocess.run(self.enter(self.ns(0)) + [sys.executable, "-c", code] + sample,
                              capture_output=True, text=True, timeout=120)
        return done.stdout.strip()

    def counters(self):
        """Bytes each host sent and received on its link: {host: (sent, received)}."""
        proc = next((p for p in self.procs if p.poll() is None), None)
        if proc is None:
            return {}
        found = {}
        with open("/proc/%d/net/dev" % proc.pid) as f:
            for line in f.readlines()[2:]:
                name, data = line.split(":", 1)
                name = name.strip()
                if name.startswith("v") and name[1:].isdigit():
                    fields = data.split()
                    # The veth's far side is the host: what it receives the host sent.
                    found[int(name[1:])] = (int(fields[0]), int(fields[8]))
        return found

    # ------------------------------------------------------------ teardown
    def teardown(self):
        for p in self.procs:
            if p.poll() is None:
                p.terminate()
        deadline = time.monotonic() + 5
        for p in self.procs:
            try:
                p.wait(max(0.1, deadline - time.monotonic()))
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
        left = []
        for n in reversed(self.made):
            pids = run(["ip", "netns", "pids", n], check=False).stdout.split()
            for pid in pids:
                left.append("pid %s in %s" % (pid, n))
                try:
                    os.kill(int(pid), 9)
                except OSError:
                    pass
            run(["ip", "netns", "delete", n], check=False)
        self.made = []
        return left
