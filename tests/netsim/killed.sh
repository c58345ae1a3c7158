#!/usr/bin/env bash
# The league simulator stopped in the middle of a run, once with SIGTERM
# (it cleans up, says FAIL and exits 1) and once with SIGKILL (it can do
# nothing): either way no process, network namespace or scratch folder of
# the run is left once it is gone.
#
#   killed.sh NETSIM-RUN TLM-KIT
#
# Exit 0 when nothing was left; 77 (skipped) where network namespaces
# cannot be made; 1 with a "FAIL:" line otherwise.
set -u
RUN=${1:?usage: killed.sh NETSIM-RUN TLM-KIT}
KIT=${2:?usage: killed.sh NETSIM-RUN TLM-KIT}
OUT=$(mktemp /tmp/netsim-killed.XXXXXX)
SIM=""
trap '[ -n "$SIM" ] && kill -KILL "$SIM" 2>/dev/null; rm -f "$OUT"' EXIT

fail() { echo "FAIL: $*"; echo "---- the simulator's output"; tail -n 20 "$OUT"; exit 1; }

# pid namespace of the run: that of the first process unshare started.
run_namespace() {
  local unshare="" kid
  for kid in $(cat "/proc/$1/task/$1/children" 2>/dev/null); do
    [ "$(cat "/proc/$kid/comm" 2>/dev/null)" = unshare ] && unshare=$kid
  done
  [ -n "$unshare" ] || return 1
  kid=$(cat "/proc/$unshare/task/$unshare/children" 2>/dev/null | awk '{print $1}')
  [ -n "$kid" ] && readlink "/proc/$kid/ns/pid"
}
in_namespace() {   # pids whose pid namespace is $1
  local p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/ns/pid" 2>/dev/null)" = "$1" ] && echo "${p#/proc/}"
  done
}

for signal in TERM KILL; do
  : >"$OUT"
  python3 "$RUN" --bbses 3 --cycles 4 --period 6 --rtt 20 --loss 0 --kit "$KIT" >"$OUT" 2>&1 &
  SIM=$!
  for _ in $(seq 600); do
    grep -q "SKIP:" "$OUT" && { cat "$OUT"; exit 77; }
    grep -q "set up and serving" "$OUT" && break
    kill -0 "$SIM" 2>/dev/null || fail "the simulator ended before its BBSes were serving"
    sleep 0.1
  done
  grep -q "set up and serving" "$OUT" || fail "no BBS serving after 60 s"
  ns=$(run_namespace "$SIM") || fail "no PID namespace of the run found"
  [ -n "$(in_namespace "$ns")" ] || fail "no process in the run's PID namespace"
  world=$(ls -d /tmp/tns"$SIM"-* 2>/dev/null)
  [ -n "$world" ] || fail "no scratch folder /tmp/tns$SIM-*"
  sleep 2   # into the first day
  kill -"$signal" "$SIM"
  wait "$SIM" 2>/dev/null
  code=$?
  SIM=""
  if [ "$signal" = TERM ]; then
    [ "$code" = 1 ] || fail "SIGTERM: exit $code, not 1"
    tail -n 1 "$OUT" | grep -q "^netsim: FAIL: stopped by signal 15" ||
      fail "SIGTERM: the last line is not the FAIL line: $(tail -n 1 "$OUT")"
  fi
  for _ in $(seq 100); do
    left=$(in_namespace "$ns")
    [ -z "$left" ] && [ ! -e "$world" ] && break
    sleep 0.1
  done
  [ -z "$left" ] || fail "SIG$signal: processes of the run left: $left"
  [ ! -e "$world" ] || fail "SIG$signal: $world left"
  ! compgen -G "/run/netns/tns$SIM-*" >/dev/null || fail "SIG$signal: network namespaces left"
  echo "SIG$signal: nothing left"
done
