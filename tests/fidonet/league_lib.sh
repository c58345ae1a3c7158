# shellcheck shell=bash
# A league of tlm-kit BBS folders on loopback, for the scripts that run the
# kit under faults (sourced, not run). The script sets BIN (the folder of
# TLM-IBBS and DIRLIST) and KIT (the tlm-kit to run) before sourcing, then
# calls league_start NAME... (the first is the co-ordinator).
#
# Gives: W (the scratch folder), ADDRESS/PORT of each BBS, kit NAME COMMAND
# [ARGS] (output in $W/NAME.out/.err, exit code in RC), expect CODE NAME
# COMMAND [ARGS], serve/stop_server NAME, fail, and a cleanup that stops
# every server and removes the scratch folder even when the script is
# killed by a signal it can catch (KEEP=1 keeps the folder).
set -u
set -o pipefail

# As root, in a mount and pid namespace of its own: every process the
# script starts, and any file system it mounts, goes when it ends, even by
# SIGKILL. (Elsewhere the traps below clean up on the signals they catch.)
if [ -z "${LEAGUE_NAMESPACE:-}" ] && [ "$(id -u)" = 0 ] &&
  unshare --mount --pid --fork --kill-child --mount-proc true 2>/dev/null; then
  exec env LEAGUE_NAMESPACE=1 unshare --mount --propagation private --pid --fork --kill-child \
    --mount-proc bash "$0" "$@"
fi

LEAGUE_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
T0=$(date +%s%N)
log() { echo "[$(printf '%6d' $((($(date +%s%N) - T0) / 1000000))) ms] $*"; }
W=""
declare -A SERVER=() ADDRESS=() PORT=()
CLEANUP_HOOKS=()

dump_logs() {
  [ -n "$W" ] && [ -d "$W" ] || return 0
  local f
  for f in "$W"/*/log/*.log "$W"/*.out "$W"/*.err; do
    [ -s "$f" ] || continue
    echo "---- ${f#"$W"/} (last 15 lines)"
    tail -n 15 "$f"
  done
}
fail() { echo "FAIL: $*" >&2; [ "${QUIET_FAIL:-0}" = 1 ] || dump_logs >&2; exit 1; }

kill_tree() {
  local kid
  for kid in $(pgrep -P "$1" 2>/dev/null); do kill_tree "$kid"; done
  kill -9 "$1" 2>/dev/null
}
stop_server() {
  [ -n "${SERVER[$1]:-}" ] || return 0
  kill_tree "${SERVER[$1]}"
  wait "${SERVER[$1]}" 2>/dev/null
  unset "SERVER[$1]"
  # binkd's session children outlive a killed parent for a moment.
  pkill -9 -f "binkd -C -s $W/$1/fido/binkd.cfg" 2>/dev/null
  pkill -9 -f "binkd -s $W/$1/fido/binkd.cfg" 2>/dev/null
  return 0
}
league_cleanup() {
  local name hook
  for hook in "${CLEANUP_HOOKS[@]}"; do $hook; done
  for name in "${!SERVER[@]}"; do stop_server "$name"; done
  if [ -n "$W" ] && [ -d "$W" ]; then
    # Anything the kit started from this folder and left running.
    pkill -9 -f "$W/" 2>/dev/null
    if [ "${KEEP:-0}" = 1 ]; then echo "kept: $W"; else rm -rf "$W"; fi
  fi
}
trap league_cleanup EXIT
trap 'exit 130' INT TERM HUP

PATH="$PATH:/usr/sbin"
CRASHMAIL=$(command -v crashmail) BINKD=$(command -v binkd)
if [ -z "$CRASHMAIL" ] || [ -z "$BINKD" ]; then
  echo "crashmail or binkd is not installed (apt-get install crashmail binkd): skipped"
  exit 77
fi
[ -x "$KIT" ] && [ -x "$BIN/TLM-IBBS" ] && [ -x "$BIN/DIRLIST" ] || fail "no $KIT, TLM-IBBS or DIRLIST in $BIN"

# Short: packet paths go into the 71-byte subject of a message.
W=$(mktemp -d /tmp/tk.XXXXXX) || fail "mktemp failed"

# free_ports N: N loopback ports no socket uses, below the range the
# system hands out to outgoing connections (the one picker of the tests,
# the demo and the benchmarks).
free_ports() {
  python3 "$LEAGUE_LIB_DIR/../../scripts/free_ports.py" "$1"
}

kit() {
  local name=$1 command=$2
  shift 2
  # In the background, so a signal to the script is acted on at once.
  "$KIT" "$command" "$W/$name" "$@" >"$W/$name.out" 2>"$W/$name.err" &
  wait $!
  RC=$?
}
expect() {   # expect CODE NAME COMMAND [ARGS]
  local want=$1
  shift
  kit "$@"
  [ "$RC" = "$want" ] || fail "tlm-kit $2 of $1 exited $RC, not $want: $(cat "$W/$1.err")"
}
serve() {
  timeout 900 "$KIT" serve "$W/$1" >"$W/$1-serve.out" 2>&1 &
  SERVER[$1]=$!
  local i
  for i in $(seq 200); do
    grep -q "listen on 127.0.0.1:${PORT[$1]}\$" "$W/$1/log/binkd.log" 2>/dev/null && return 0
    sleep 0.05
  done
  fail "$1: binkd server not listening on ${PORT[$1]}: $(tail -n 3 "$W/$1-serve.out" 2>/dev/null)"
}

# league_start HUB MEMBER...: the co-ordinator 1:234/5, the members 1:234/6
# onwards, each set up by init and add-member and serving.
league_start() {
  local hub=$1 name i=6 ports
  shift
  read -r -a ports < <(free_ports $(($# + 1))) || fail "could not pick free ports"
  # shellcheck disable=SC2034  # read by the scripts that source this
  HUB=$hub MEMBERS=("$@")
  ADDRESS[$hub]=1:234/5 PORT[$hub]=${ports[0]}
  expect 0 "$hub" init --role coordinator --address 1:234/5 --name "${hub^} BBS" --sysop "Sysop of $hub" \
    --listen "127.0.0.1:${PORT[$hub]}"
  for name in "$@"; do
    ADDRESS[$name]=1:234/$i PORT[$name]=${ports[$((i - 5))]}
    i=$((i + 1))
    printf 'pw-%s-%s\n' "$name" "$RANDOM" >"$W/$name.pw"
    expect 0 "$name" init --role member --address "${ADDRESS[$name]}" --name "${name^} BBS" \
      --sysop "Sysop of $name" --listen "127.0.0.1:${PORT[$name]}" --hub 1:234/5 \
      --hub-host "127.0.0.1:${PORT[$hub]}" --password-file "$W/$name.pw"
    expect 0 "$hub" add-member --address "${ADDRESS[$name]}" --name "${name^} BBS" \
      --host "127.0.0.1:${PORT[$name]}" --password-file "$W/$name.pw"
  done
  for name in "$hub" "$@"; do serve "$name"; done
}

# Files that must not stay behind once a round has delivered everything:
# mail waiting, received files unfiled, crashmail's rejects, attach copies,
# messages and packets not yet handed on, and locks. One path a line.
leftovers() {
  local name=$1 folder
  for folder in outbound outbound.* inbound fido/bad fido/insecure fido/attach fido/tmp fido/held \
    data netmail; do
    [ -d "$W/$name/$folder" ] && find "$W/$name/$folder" ! -type d
  done
  find "$W/$name" -maxdepth 3 \( -name '*.busy' -o -name '*.bsy' -o -name '*.csy' -o -name '*.lck' \) \
    ! -type d 2>/dev/null
  return 0
}

# standings FOLDER LIST FIELD...: the entries of LIST in what
# TLM-SCORES --json shows of FOLDER, one a line, their FIELDs joined by
# "/" (standings DIR/module bbses name: the co-ordinator's BBS index).
standings() {
  local folder=$1
  shift
  "$BIN/TLM-SCORES" --json "$folder" | python3 -c 'import json, sys
for e in json.load(sys.stdin)[sys.argv[1]]:
    print("/".join(str(e[f]) for f in sys.argv[2:]))' "$@"
}
# The top-ten of a game folder's TOP-IBBS.DAT, one "BBS/player/score" a
# line, best first; nothing when there is no file.
top_entries() {
  [ -r "$1" ] || return 0
  standings "$(dirname "$1")" top_ten bbs player score
}
# node_id ADDRESS: the Node ID the co-ordinator gives the member ADDRESS,
# as its status lists it.
node_id() {
  "$KIT" status "$W/$HUB" 2>/dev/null | grep -F "$1" | grep -oE '\b[0-9]{6}\b' | head -n 1
}

# A round of the league started by league_start, and what a round leaves.
ROUND=0
declare -A BBSNAME=()
renamed() {   # renamed NAME BBS-NAME: the BBS goes by another name now
  BBSNAME[$1]=$2
}
scores() {   # new scores at every BBS of the league
  local name
  ROUND=$((ROUND + 1))
  for name in "$HUB" "${MEMBERS[@]}"; do
    expect 0 "$name" fake-game "R$ROUND of $name:$((ROUND * 10 + ${#name}))"
  done
}
has_newest() {   # has_newest NAME...: their newest scores are in the hub's top-ten
  local name
  for name in "$@"; do
    top_entries "$W/$HUB/game/TOP-IBBS.DAT" | grep -xF "${BBSNAME[$name]:-${name^} BBS}/R$ROUND of $name/$((ROUND * 10 + ${#name}))" >/dev/null ||
      fail "the newest scores of $name are not in the hub's top-ten: $(top_entries "$W/$HUB/game/TOP-IBBS.DAT" | tr '\n' ' ')"
  done
}
same_top() {
  local name
  for name in "$@"; do
    cmp -s "$W/$name/game/TOP-IBBS.DAT" "$W/$HUB/game/TOP-IBBS.DAT" || fail "$name: TOP-IBBS.DAT is not the hub's"
  done
}
output() {   # output NAME: what the last run of NAME said (out, then err)
  cat "$W/$1.out" "$W/$1.err"
}
said() {   # said NAME PATTERN: the last run of NAME said it (out or err)
  output "$1" | grep -E -- "$2" >/dev/null
}
whole_round() {   # everything delivered, every exit 0
  local name
  scores
  for name in "${MEMBERS[@]}"; do expect 0 "$name" send; done
  expect 0 "$HUB" cycle
  has_newest "$HUB" "${MEMBERS[@]}"
  for name in "${MEMBERS[@]}"; do expect 0 "$name" receive; done
  same_top "${MEMBERS[@]}"
}
clean() {   # clean [NAME...]: nothing stuck anywhere (at every BBS of the league)
  local name left
  [ $# -gt 0 ] || set -- "$HUB" "${MEMBERS[@]}"
  for name in "$@"; do
    left=$(leftovers "$name")
    [ -z "$left" ] || fail "$name left: $left"
  done
}
