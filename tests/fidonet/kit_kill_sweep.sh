#!/usr/bin/env bash
# kill -9 at every step of the kit's batch work, on real crashmail and
# binkd over loopback: a co-ordinator and two members, each with its own
# server. For each of send (a member), cycle (the co-ordinator) and receive
# (a member) the run is killed
#   - itself, at evenly spread moments of its run (its children live on),
#   - with its children (the whole tree, as a stopped unit is),
#   - in one child (crashmail, binkd -p, TLM-IBBS) at several moments of
#     the child's run,
# then the round goes on as scheduled and one further round follows. Each
# kill point is counted as
#   lost        a member's latest scores are not in the co-ordinator's
#               top-ten after the further round
#   duplicated  a player's scores stand twice in a top-ten
#   stuck       a command of the further round did not exit 0, a member's
#               top-ten is not the co-ordinator's, or mail is left behind
#               (outbound, fido/attach, data/, netmail/, inbound packets,
#               fido/refused, fido/insecure)
#
#   kit_kill_sweep.sh BIN-DIR [MOMENTS]
#
# BIN-DIR holds tlm-kit, TLM-IBBS and DIRLIST; MOMENTS (default 10) is the
# number of moments per killed run. Prints one line per kill point that
# went wrong and the figures; exit 0 when lost, duplicated and stuck are all
# 0, 77 when crashmail or binkd is missing, 1 otherwise. KEEP=1 keeps the
# scratch folder.
set -u
set -o pipefail

BIN=$(cd "${1:?usage: kit_kill_sweep.sh BIN-DIR [MOMENTS]}" && pwd)
MOMENTS=${2:-10}
KIT="$BIN/tlm-kit"
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=league_lib.sh
. "$HERE/league_lib.sh"

# Stand-ins on PATH that run the real program and, when the sweep names
# it in KILL_CHILD, kill it after KILL_AFTER seconds.
mkdir -p "$W/wrap"
wrapper() {   # wrapper NAME REAL-PATH
  cat >"$W/wrap/$1" <<EOF
#!/bin/bash
if [ "\${KILL_CHILD:-}" = "$1" ]; then
  "$2" "\$@" & child=\$!
  sleep "\$KILL_AFTER"; kill -9 \$child 2>/dev/null; wait \$child
  exit \$?
fi
exec "$2" "\$@"
EOF
  chmod +x "$W/wrap/$1"
}
wrapper crashmail "$CRASHMAIL"
wrapper binkd "$BINKD"
export PATH="$W/wrap:$PATH"

league_start hub alpha beta

ROUND=0
play() {   # every BBS's game writes its scores of the next round
  local name
  ROUND=$((ROUND + 1))
  for name in hub "${MEMBERS[@]}"; do
    kit "$name" fake-game "P-$name-r${ROUND}x:$((ROUND * 10))"
    [ "$RC" = 0 ] || fail "fake-game $name: $(cat "$W/$name.err")"
  done
}
# The steps of a round: "send alpha", "send beta", "cycle hub", ...
STEPS=()
for name in "${MEMBERS[@]}"; do STEPS+=("send $name"); done
STEPS+=("cycle hub")
for name in "${MEMBERS[@]}"; do STEPS+=("receive $name"); done
round() {   # round [FROM]: the steps from FROM on; 0 when each exited 0
  local step ok=0 i
  for ((i = ${1:-0}; i < ${#STEPS[@]}; i++)); do
    step=${STEPS[$i]}
    kit "${step#* }" "${step% *}"
    [ "$RC" = 0 ] || { ok=1; LAST_BAD="$step exited $RC: $(head -c 300 "$W/${step#* }.err" | tr '\n' ' ')"; }
  done
  return $ok
}
mail_left() {   # the mail left behind anywhere
  local name
  for name in hub "${MEMBERS[@]}"; do
    # An empty flow file names nothing to send.
    find "$W/$name/outbound"* "$W/$name/fido/attach" "$W/$name/data" "$W/$name/netmail" \
      "$W/$name/fido/insecure" "$W/$name/fido/refused" -maxdepth 1 -type f \
      ! \( -empty -name '*.?lo' \) 2>/dev/null
    find "$W/$name/inbound" -maxdepth 1 -type f -iname 'tm*' 2>/dev/null
  done
}
count_of() {   # count_of PLAYER FILE: how often the player stands in a top-ten
  top_entries "$2" | grep -cF -- "/$1/"
}
children_gone() {   # waits until no mail program or module of the sweep's BBSes runs
  local i
  for i in $(seq 400); do
    pgrep -f "^($CRASHMAIL|$BINKD -p|$W/[a-z]*/module/TLM-IBBS)" >/dev/null || return 0
    sleep 0.05
  done
}

# Two rounds undisturbed; their times tell the moments to kill at.
declare -A DURATION=()
for _ in 1 2; do
  play
  for step in "${STEPS[@]}"; do
    start=$(date +%s%N)
    kit "${step#* }" "${step% *}"
    [ "$RC" = 0 ] || fail "undisturbed $step exited $RC: $(cat "$W/${step#* }.err")"
    DURATION[${step% *}]=$((($(date +%s%N) - start) / 1000000))
  done
done
[ -z "$(mail_left)" ] || fail "an undisturbed round left: $(mail_left)"
echo "undisturbed: send ${DURATION[send]} ms, cycle ${DURATION[cycle]} ms, receive ${DURATION[receive]} ms"

POINTS=0 LOST=0 DUPLICATED=0 STUCK=0
judge() {   # judge DESCRIPTION: after the kill, the rest of the round and one more
  local what=$1 from=$2 name bad=""
  round $((from + 1)) || true
  play
  if ! round; then
    bad="stuck: $LAST_BAD"
    STUCK=$((STUCK + 1))
  fi
  for name in "${MEMBERS[@]}"; do
    if [ "$(count_of "P-$name-r${ROUND}x" "$W/hub/game/TOP-IBBS.DAT")" = 0 ]; then
      LOST=$((LOST + 1))
      bad="$bad lost: $name's scores of round $ROUND"
    fi
  done
  for name in hub "${MEMBERS[@]}"; do
    if [ "$(count_of "P-$name-r${ROUND}x" "$W/hub/game/TOP-IBBS.DAT")" -gt 1 ]; then
      DUPLICATED=$((DUPLICATED + 1))
      bad="$bad duplicated: $name's scores"
    fi
  done
  for name in "${MEMBERS[@]}"; do
    if ! cmp -s "$W/$name/game/TOP-IBBS.DAT" "$W/hub/game/TOP-IBBS.DAT"; then
      [[ $bad == *stuck* ]] || STUCK=$((STUCK + 1))
      bad="$bad stuck: $name's top-ten is not the hub's"
    fi
  done
  local left
  left=$(mail_left)
  if [ -n "$left" ]; then
    [[ $bad == *stuck* ]] || STUCK=$((STUCK + 1))
    bad="$bad stuck: left $(echo "$left" | sed "s|$W/||" | tr '\n' ' ')"
  fi
  POINTS=$((POINTS + 1))
  [ -z "$bad" ] || echo "$what:$bad"
}
killed_run() {   # killed_run STEP-INDEX HOW DELAY
  local step=${STEPS[$1]} how=$2 delay=$3 pid
  local name=${step#* } command=${step% *}
  # ONLY=COMMAND:HOW narrows the sweep (to look into one kind of kill).
  [ -z "${ONLY:-}" ] || [ "$ONLY" = "$command:$how" ] || return 0
  play_for "$1"
  case $how in
    kit | tree)
      "$KIT" "$command" "$W/$name" >"$W/$name.out" 2>"$W/$name.err" &
      pid=$!
      sleep "$delay"
      if [ "$how" = tree ]; then kill_tree "$pid"; else kill -9 "$pid" 2>/dev/null; fi
      wait "$pid" 2>/dev/null
      ;;
    TLM-IBBS)
      mv "$W/$name/module/TLM-IBBS" "$W/$name/module/TLM-IBBS.real"
      printf '#!/bin/bash\n"$0.real" "$@" & c=$!\nsleep %s; kill -9 $c 2>/dev/null; wait $c\n' \
        "$delay" >"$W/$name/module/TLM-IBBS"
      chmod +x "$W/$name/module/TLM-IBBS"
      kit "$name" "$command"
      mv "$W/$name/module/TLM-IBBS.real" "$W/$name/module/TLM-IBBS"
      ;;
    *)
      export KILL_CHILD=$how KILL_AFTER=$delay
      kit "$name" "$command"
      unset KILL_CHILD KILL_AFTER
      ;;
  esac
  children_gone
  # The servers remove a busy flag whose binkd was killed within a second
  # (the next scheduled run comes minutes later, not at once).
  sleep 1.5
  judge "$step, $how killed after $delay s" "$1"
}
play_for() {   # the round up to the step before the killed one
  play
  local i
  for ((i = 0; i < $1; i++)); do
    kit "${STEPS[$i]#* }" "${STEPS[$i]% *}"
  done
}

for index in 0 2 3; do   # send alpha, cycle hub, receive alpha
  command=${STEPS[$index]% *}
  for ((m = 0; m < MOMENTS; m++)); do
    delay=$(awk -v d="${DURATION[$command]}" -v m="$m" -v n="$MOMENTS" 'BEGIN { printf "%.3f", (n > 1 ? d * m / (n - 1) / 1000 : 0) }')
    killed_run "$index" kit "$delay"
    killed_run "$index" tree "$delay"
  done
  for child in crashmail binkd TLM-IBBS; do
    for delay in 0 0.002 0.005 0.01 0.02 0.05; do
      killed_run "$index" "$child" "$delay"
    done
  done
done
echo "kill points $POINTS, lost $LOST, duplicated $DUPLICATED, stuck $STUCK"
[ "$LOST" = 0 ] && [ "$DUPLICATED" = 0 ] && [ "$STUCK" = 0 ]
