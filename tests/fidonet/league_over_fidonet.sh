#!/usr/bin/env bash
# One league cycle carried by real FidoNet software over loopback: crashmail
# (tosser, *.msg netmail folder -> binkley-style outbound) and binkd (binkp
# mailer). A co-ordinator and three members, one of them in another zone,
# each a BBS folder with its own module, game, data, netmail, inbound and
# outbound folders, crashmail settings and binkd configuration made from the
# sysop's kit in kit/, and run by the kit's batch scripts.
#
#   league_over_fidonet.sh BIN-DIR     (BIN-DIR holds TLM-IBBS and DIRLIST)
#
# Exit 0 when every member's TOP-IBBS.DAT holds the league's top-ten and
# all-time high, every packet arrived byte-identical and nothing is left to
# be sent again; 77 (skipped) when crashmail or binkd is not installed;
# 1 with a "FAIL:" line otherwise. KEEP=1 keeps the scratch folder.
set -u
set -o pipefail

BIN=$(cd "${1:?usage: league_over_fidonet.sh BIN-DIR}" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
KIT=$(cd "$HERE/../../kit" && pwd)
PATH="$PATH:/usr/sbin"

T0=$(date +%s%N)
log() { echo "[$(printf '%5d' $((($(date +%s%N) - T0) / 1000000))) ms] $*"; }
W=""
SERVERS=()

dump_logs() {
  [ -n "$W" ] && [ -d "$W" ] || return 0
  local f
  for f in "$W"/*/log/*.log "$W"/*/module/*.out; do
    [ -s "$f" ] || continue
    echo "---- ${f#"$W"/} (last 15 lines)"
    tail -n 15 "$f"
  done
}
fail() { echo "FAIL: $*" >&2; dump_logs >&2; exit 1; }

kill_tree() {
  local kid
  for kid in $(pgrep -P "$1" 2>/dev/null); do kill_tree "$kid"; done
  kill "$1" 2>/dev/null
}
stop_servers() {
  local pid
  for pid in "${SERVERS[@]}"; do kill_tree "$pid"; done
  for pid in "${SERVERS[@]}"; do wait "$pid" 2>/dev/null; done
  SERVERS=()
}
cleanup() {
  stop_servers
  if [ -n "$W" ] && [ -d "$W" ]; then
    if [ "${KEEP:-0}" = 1 ]; then echo "kept: $W"; else rm -rf "$W"; fi
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if ! command -v crashmail >/dev/null || ! command -v binkd >/dev/null; then
  echo "crashmail or binkd is not installed (apt-get install crashmail binkd): skipped"
  exit 77
fi
[ -x "$BIN/TLM-IBBS" ] && [ -x "$BIN/DIRLIST" ] || fail "no TLM-IBBS or DIRLIST in $BIN"

# Short and free of blanks and commas: packet paths go into the 71-byte
# subject, which crashmail splits at blanks and commas.
W=$(mktemp -d /tmp/tlf.XXXXXX) || fail "mktemp failed"

read -r P0 P1 P2 P3 < <(python3 - <<'PY'
import socket
socks = []
for _ in range(4):
    s = socket.socket(); s.bind(("127.0.0.1", 0)); socks.append(s)
print(*[s.getsockname()[1] for s in socks])
PY
) || fail "could not pick free ports"

# name address port; the first is the co-ordinator.
BBSES=("hub 1:234/5 $P0" "alpha 1:234/6 $P1" "beta 1:567/5 $P2" "gamma 2:345/6 $P3")

# ---------------------------------------------------------------- folders and mail settings
for entry in "${BBSES[@]}"; do
  read -r name address port <<<"$entry"
  d="$W/$name"
  mkdir -p "$d"/{module,game,data,netmail,inbound,outbound,log} \
           "$d"/fido/{tmp,attach,bad,insecure,partial}
  routes="" nodes=""
  for other in "${BBSES[@]}"; do
    read -r oname oaddress oport <<<"$other"
    [ "$oname" = "$name" ] && continue
    # Members talk to the hub only; the hub to every member.
    [ "$name" != hub ] && [ "$oname" != hub ] && continue
    routes+="ROUTE \"$oaddress\" \"$oaddress\" $address"$'\n'
    nodes+="node $oaddress@fidonet 127.0.0.1:$oport pw-$(printf '%s\n' "$name" "$oname" | sort | tr -d '\n')"$'\n'
  done
  sed -e "s|@BBS@|$d|g" -e "s|@ADDRESS@|$address|g" -e "s|@SYSOP@|Sysop of $name|g" \
      -e "/@ROUTES@/{
r /dev/stdin
d
}" "$KIT/crashmail.prefs.in" <<<"$routes" >"$d/fido/crashmail.prefs"
  sed -e "s|@BBS@|$d|g" -e "s|@ADDRESS@|$address|g" -e "s|@ZONE@|${address%%:*}|g" \
      -e "s|@SYSNAME@|$name BBS|g" -e "s|@SYSOP@|Sysop of $name|g" -e "s|@LOCATION@|loopback|g" \
      -e "s|@LISTEN@|127.0.0.1:$port|g" -e "s|@BINDADDR@|127.0.0.1|g" \
      -e "/@NODES@/{
r /dev/stdin
d
}" "$KIT/binkd.cfg.in" <<<"$nodes" >"$d/fido/binkd.cfg"
done

# ---------------------------------------------------------------- module settings, through -SETUP
# The sysop's own way: the setup editor, answered from standard input. Paths
# are typed in lower case; the editor stores them upper-cased, and the module
# still finds the lower-case folders.
setup_bbs() {
  local name=$1 address=$2 coordinator=$3 d="$W/$1"
  local keys="C"
  keys+="A$address"$'\r'"B1:234/5"$'\r'
  keys+="C$d/game"$'\r'"D$d/module"$'\r'"E$d/data"$'\r'"F$d/netmail"$'\r'
  keys+="G$d/inbound"$'\r'"H$d/log"$'\r'
  keys+="IJ"                               # crash, direct (kill/sent)
  [ "$coordinator" = yes ] && keys+="K"
  keys+="LSysop of $name"$'\r'"M${name^} BBS"$'\r'"Q"
  [ "$coordinator" = yes ] && keys+="N "   # compile the node list
  keys+="Q"
  (cd "$d/module" && printf '%s' "$keys" | "$BIN/TLM-IBBS" -SETUP >setup.out 2>&1) ||
    fail "$name: -SETUP exited $?"
  [ "$(stat -c %s "$d/module/TLM-IBBS.CFG")" = 516 ] || fail "$name: no configuration written"
}

{
  for entry in "${BBSES[@]}"; do
    read -r name address _ <<<"$entry"
    [ "$name" = hub ] && continue
    printf '%s\r\n%s BBS\r\n' "$address" "${name^}"
  done
} >"$W/hub/module/TLM-NODE.LST"
for entry in "${BBSES[@]}"; do
  read -r name address _ <<<"$entry"
  setup_bbs "$name" "$address" "$([ "$name" = hub ] && echo yes || echo no)"
done
grep -q " 3 Entries Processed" "$W/hub/module/setup.out" || fail "node list not compiled"
[ "$(stat -c %s "$W/hub/module/TLM-NODE.DAT")" = 141 ] || fail "TLM-NODE.DAT is not 3 records"
log "four BBSes set up with -SETUP; the hub compiled 3 members"

# ---------------------------------------------------------------- the games' scores
# Each game leaves its ten local scores (74-byte records) and the send flag.
write_export() {
  python3 - "$1" "$2" <<'PY'
import struct, sys
game, base = sys.argv[1], int(sys.argv[2])
names = ["Ann", "Bob", "Cy", "Dee", "Eve", "Fay", "Gus", "Hal", "Ida", "Jo"]
with open(game + "/TOLM.IBT", "wb") as f:
    for i, n in enumerate(names):
        score = base - i * 37
        game_data = ("G%09d" % score).encode()
        version = b"TOLM v1.5.0".ljust(25)
        player = ("%s of %d" % (n, base)).encode().ljust(35)
        f.write(game_data + version + player + struct.pack("<i", score))
with open(game + "/TOLM.PLK", "wb") as f:
    f.write(b"TOLM.PLK  ")
PY
}
write_export "$W/alpha/game" 5000
write_export "$W/beta/game" 7000
write_export "$W/gamma/game" 3000

# A stand-in for TLM-IBBS on PATH that keeps a copy of each packet the module
# writes, so the test can compare what arrives with what was sent; the kit
# deletes the module's copies once crashmail has taken them.
mkdir -p "$W/stand-in" "$W/sent"
cat >"$W/stand-in/TLM-IBBS" <<SH
#!/bin/sh
"$BIN/TLM-IBBS" "\$@" >>"\$PWD/run.out" 2>&1
rc=\$?
for f in ../data/TM*; do [ -e "\$f" ] && cp -p "\$f" "$W/sent/"; done
exit \$rc
SH
chmod +x "$W/stand-in/TLM-IBBS"
export PATH="$W/stand-in:$PATH"

# ---------------------------------------------------------------- servers
start_server() {
  local d="$W/$1"
  timeout 120 binkd -s "$d/fido/binkd.cfg" >"$d/log/binkd-server.out" 2>&1 &
  SERVERS+=($!)
  local i
  for i in $(seq 200); do
    grep -q "listen on 127.0.0.1:$2" "$d/log/binkd.log" 2>/dev/null && return 0
    sleep 0.05
  done
  fail "$1: binkd server did not start listening on port $2"
}
wait_for() {   # file, seconds
  local i
  for i in $(seq $(($2 * 20))); do [ -e "$1" ] && return 0; sleep 0.05; done
  fail "timed out waiting for ${1#"$W"/}"
}

# ---------------------------------------------------------------- members send
start_server hub "$P0"
for name in alpha beta gamma; do
  sh "$KIT/member-send.sh" "$W/$name" >"$W/$name/log/send.out" 2>&1 || fail "$name: member-send.sh exited $?"
done
sent=("$W"/sent/TM*)
[ ${#sent[@]} = 3 ] || fail "expected 3 member packets, found ${#sent[@]}"
for f in "${sent[@]}"; do
  wait_for "$W/hub/inbound/$(basename "$f")" 10
  cmp -s "$f" "$W/hub/inbound/$(basename "$f")" || fail "$(basename "$f") differs on arrival"
done
stop_servers
log "3 member packets arrived byte-identical in the hub's inbound"
for name in alpha beta gamma; do
  ls "$W/$name"/netmail/*.msg >/dev/null 2>&1 && fail "$name: a message was left in netmail/"
  [ -z "$(ls -A "$W/$name/outbound" "$W/$name/fido/attach" 2>/dev/null | grep -v ':$' | grep .)" ] ||
    fail "$name: something is left in its outbound"
  [ -e "$W/$name/game/TOLM.PLK" ] && fail "$name: the send flag was not cleared"
done

# ---------------------------------------------------------------- the hub files, ranks and sends
write_export "$W/hub/game" 6000
rm -f "$W/sent"/TM*
for name in alpha beta gamma; do start_server "$name" "$(grep "^listen" "$W/$name/fido/binkd.cfg" | sed 's/.*://')"; done
sh "$KIT/coordinator-cycle.sh" "$W/hub" >"$W/hub/log/cycle.out" 2>&1 || fail "hub: coordinator-cycle.sh exited $?"
[ -z "$(ls "$W/hub/inbound" | grep -i '^tm')" ] || fail "hub: a member packet was left unfiled"
[ "$(stat -c %s "$W/hub/module/TLM-IBBS.DAT")" = $((4 * 740)) ] || fail "hub: the database does not hold 4 slots"
sent=("$W"/sent/TM*)
[ ${#sent[@]} = 3 ] || fail "expected 3 hub packets, found ${#sent[@]}"
for name in alpha beta gamma; do
  id=$(python3 -c 'import sys; print(open(sys.argv[1],"rb").read()[510:516].decode().strip())' "$W/$name/module/TLM-IBBS.CFG")
  got=$(ls "$W/sent" | grep "^TM$(printf '%06d' "$id")\.") || fail "no packet for $name ($id)"
  wait_for "$W/$name/inbound/$got" 10
  cmp -s "$W/sent/$got" "$W/$name/inbound/$got" || fail "$got differs on arrival at $name"
done
stop_servers
log "3 hub packets arrived byte-identical, one in another zone"
ls "$W/hub"/netmail/*.msg >/dev/null 2>&1 && fail "hub: a message was left in netmail/"
[ -z "$(ls -A "$W/hub"/outbound* "$W/hub/fido/attach" "$W/hub/data" 2>/dev/null | grep -v ':$' | grep .)" ] ||
  fail "hub: something is left where it would be sent again"

# ---------------------------------------------------------------- members show the result
for name in alpha beta gamma; do
  sh "$KIT/member-receive.sh" "$W/$name" >"$W/$name/log/receive.out" 2>&1 || fail "$name: member-receive.sh exited $?"
  cmp -s "$W/$name/game/TOP-IBBS.DAT" "$W/hub/game/TOP-IBBS.DAT" ||
    fail "$name: TOP-IBBS.DAT is not the hub's top-ten"
  [ -z "$(ls -A "$W/$name/inbound")" ] || fail "$name: inbound not empty: $(ls "$W/$name/inbound")"
done
[ "$(stat -c %s "$W/hub/game/TOP-IBBS.DAT")" = 814 ] || fail "TOP-IBBS.DAT is not 11 records"

python3 - "$W/alpha/game/TOP-IBBS.DAT" <<'PY' || fail "the top-ten is wrong"
import struct, sys
data = open(sys.argv[1], "rb").read()
recs = [data[i * 74:(i + 1) * 74] for i in range(11)]
def show(r):
    return r[35:70].decode("cp437").rstrip(), r[10:35].decode("cp437").rstrip(), struct.unpack("<i", r[70:74])[0]
print("The league's top-ten, as every member's game shows it:")
scores = []
for rank, r in enumerate(recs[:10], 1):
    player, bbs, score = show(r)
    scores.append(score)
    print("  %2d  %-20s %-12s %7d" % (rank, player, bbs, score))
player, bbs, score = show(recs[10])
print("  All-time high: %s of %s with %d" % (player, bbs, score))
want = sorted([b - i * 37 for b in (5000, 7000, 3000, 6000) for i in range(10)], reverse=True)[:10]
assert scores == want, (scores, want)
assert score == 7000 and bbs == "Beta BBS", (player, bbs, score)
PY
log "PASS: every member's TOP-IBBS.DAT holds the league's top-ten and all-time high"
