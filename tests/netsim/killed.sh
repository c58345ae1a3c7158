#!/usr/bin/env bash
# The league simulator stopped at moments from its first second on: at its
# start, in the middle of building its network, and in a league day; by
# SIGKILL (it can do nothing) and by SIGTERM (it cleans up, says FAIL and
# exits 1). Each time, once it is gone, nothing of it is left on the host:
# no process of its PID namespace, no mount, no file or folder, no network
# namespace, no interface.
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

# Polls: at most $1 tenths of a second for the command after it.
within() {
  local tenths=$1
  shift
  for _ in $(seq "$tenths"); do
    "$@" && return 0
    sleep 0.1
  done
  "$@"
}
said() { grep -q "$1" "$OUT"; }
gone() { [ ! -e "/proc/$1" ] || [ "$(cut -d' ' -f22 "/proc/$1/stat" 2>/dev/null)" != "$2" ]; }
# The first process of the run's PID namespace: unshare's child.
run_init() {
  local kid
  for kid in $(cat "/proc/$SIM/task/$SIM/children" 2>/dev/null); do
    if [ "$(cat "/proc/$kid/comm" 2>/dev/null)" = unshare ]; then
      cut -d' ' -f1 "/proc/$kid/task/$kid/children" 2>/dev/null | grep .
      return
    fi
  done
  return 1
}

# when: "start" (0.2 s after starting), "build" (once it builds its
# network), "day" (a second into the first league day).
stop_at() {
  local signal=$1 when=$2 init="" start netns pid bbses=20
  [ "$when" = build ] && bbses=300   # a network that takes seconds to build
  : >"$OUT"
  python3 "$RUN" --bbses "$bbses" --cycles 4 --period 6 --rtt 20 --loss 0 --kit "$KIT" >"$OUT" 2>&1 &
  SIM=$!
  pid=$SIM
  case $when in
    start) sleep 0.2 ;;
    build) within 100 said "round trip" || fail "$when: no first line in 10 s"
           sleep 0.3
           ! said "network of" || fail "$when: the network was up before the kill" ;;
    day) within 600 said "set up and serving" || fail "$when: no BBS serving after 60 s"
         sleep 1 ;;
  esac
  said "SKIP:" && { cat "$OUT"; exit 77; }
  init=$(within 50 run_init) || fail "$when: no PID namespace of the run"
  start=$(cut -d' ' -f22 "/proc/$init/stat")
  netns=$(ls "/proc/$init/root/run/netns" 2>/dev/null | wc -l)
  kill -"$signal" "$SIM"
  wait "$SIM" 2>/dev/null
  code=$?
  SIM=""
  if [ "$signal" = TERM ]; then
    [ "$code" = 1 ] || fail "SIGTERM at $when: exit $code, not 1"
    tail -n 1 "$OUT" | grep -q "^netsim: FAIL: stopped by signal 15" ||
      fail "SIGTERM at $when: the last line is not the FAIL line: $(tail -n 1 "$OUT")"
  fi
  # The namespace's first process goes last of all in it.
  within 300 gone "$init" "$start" || fail "SIG$signal at $when: the run's PID namespace is still there"
  ! grep -q " - tmpfs netsim " /proc/self/mountinfo || fail "SIG$signal at $when: a mount of the run left"
  ! compgen -G "/tmp/tns$pid-*" >/dev/null && ! compgen -G "/run/netns/tns$pid-*" >/dev/null ||
    fail "SIG$signal at $when: files left"
  ! ip -o link show | grep -qE '^[0-9]+: (v|b|ta|tb)[0-9]+[:@]' ||
    fail "SIG$signal at $when: an interface of the run left on the host"
  echo "SIG$signal at $when ($netns network namespaces made): nothing left"
}

stop_at KILL start
stop_at KILL build
stop_at TERM build
stop_at TERM day
stop_at KILL day
