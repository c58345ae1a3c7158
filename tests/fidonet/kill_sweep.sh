#!/usr/bin/env bash
# tlm-kit killed with SIGKILL at every step of send, cycle and receive and
# at every step of the programs they run (crashmail SCAN and TOSS, binkd's
# calls, TLM-IBBS -IBBSOUT and -IBBSIN, DIRLIST), on a league of a
# co-ordinator and two members with real crashmail and binkd on loopback.
#
#   kill_sweep.sh BIN-DIR [KIT]   BIN-DIR holds TLM-IBBS and DIRLIST; KIT
#                                 is the tlm-kit to sweep (default
#                                 BIN-DIR/tlm-kit, or $TLM_KIT)
#   SWEEP=short (default) a sample of about a dozen kill points per command
#   SWEEP=long            every kill point; MEMBERS=3 for a third member
#   ONLY='hub cycle|8:step:65'  one trial (as the findings name it);
#   STOP_STUCK=1 stops at the first trial that stays stuck (with KEEP=1 the
#   league is kept as it is); FINDINGS_TO=FILE keeps every finding
#
# How a step is hit, without timing: a dry run of each command counts the
# programs it starts (wrappers named crashmail, binkd, TLM-IBBS and DIRLIST
# stand first on the path and in the module folders) and the file-changing
# calls of each process (kill_shim.c, preloaded). Each trial then kills at
# one point: the kit before one program starts, the kit after one program
# ended, one program just before its k-th call, or the kit just before its
# own k-th call. After the killed round the next round must deliver
# everything (every command exits 0, every top-ten is the co-ordinator's
# with every BBS's newest scores, nothing left in the outbound, inbound,
# fido/bad, fido/insecure, fido/attach, data/ or netmail/, no lock), and
# every exit of the killed round must be one the kit promises: 0 only when
# this BBS has nothing waiting, 75 only when something waits, 1 with a
# "tlm-kit:" line.
#
# Exit 0 when every trial recovered; 77 (skipped) without crashmail, binkd
# or a C compiler; 1 otherwise. The figures are printed either way.
BIN=$(cd "${1:?usage: kill_sweep.sh BIN-DIR [KIT]}" && pwd)
KIT=$(realpath "${2:-${TLM_KIT:-$BIN/tlm-kit}}")
HERE=$(cd "$(dirname "$0")" && pwd)
export QUIET_FAIL=1
# shellcheck source=league_lib.sh
. "$HERE/league_lib.sh"

SWEEP=${SWEEP:-short}
CC=${CC:-cc}
command -v "$CC" >/dev/null || { echo "no C compiler ($CC): skipped"; exit 77; }
SHIM=$W/kill_shim.so
"$CC" -shared -fPIC -O1 -o "$SHIM" "$HERE/kill_shim.c" -ldl || fail "kill_shim.c did not compile"

# wrapper FILE REAL DIRECT: a stand-in that counts its runs in $KS_DIR and
# carries out the trial's plan when the run is the chosen one. DIRECT is 1
# for programs the kit starts itself (they may kill the kit before or
# after they run), 0 for DIRLIST, which TLM-IBBS starts.
wrapper() {
  cat >"$1" <<EOF
#!/bin/bash
REAL='$2' DIRECT=$3
unset LD_PRELOAD KILL_SHIM_FILE KILL_SHIM_AT KILL_SHIM_PID
[ -n "\${KS_DIR:-}" ] || exec "\$REAL" "\$@"
n=\$((\$(cat "\$KS_DIR/calls" 2>/dev/null || echo 0) + 1))
echo "\$n" >"\$KS_DIR/calls"
echo "\$n \$DIRECT \${REAL##*/} \$*" >>"\$KS_DIR/calls.log"
case "\$KS_PLAN" in
  count) export LD_PRELOAD=\$KS_SHIM KILL_SHIM_FILE=\$KS_DIR/steps.\$n ;;
  "\$n:before") echo hit >"\$KS_DIR/hit"; kill -9 "\$KS_KIT_PID"; exit 1 ;;
  "\$n:after") "\$REAL" "\$@"; rc=\$?; echo hit >"\$KS_DIR/hit"; kill -9 "\$KS_KIT_PID"; exit \$rc ;;
  "\$n:step:"*) export LD_PRELOAD=\$KS_SHIM KILL_SHIM_FILE=\$KS_DIR/steps.\$n KILL_SHIM_AT=\${KS_PLAN##*:} ;;
esac
exec "\$REAL" "\$@"
EOF
  chmod 755 "$1"
}
mkdir -p "$W/wrap" "$W/real/dirlist"
wrapper "$W/wrap/crashmail" "$CRASHMAIL" 1
wrapper "$W/wrap/binkd" "$BINKD" 1
cp "$BIN/TLM-IBBS" "$W/real/TLM-IBBS"
cp "$BIN/DIRLIST" "$W/real/dirlist/DIRLIST"
# TLM-IBBS starts the DIRLIST beside it: the stand-in.
wrapper "$W/real/DIRLIST" "$W/real/dirlist/DIRLIST" 0
export PATH="$W/wrap:$PATH"
# The shim goes first in a sanitized program's library list, before the
# sanitizer's own runtime: let that be.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

NAMES=(hub alpha beta)
[ "${MEMBERS:-2}" = 3 ] && NAMES+=(gamma)
league_start "${NAMES[@]}"
for name in "${NAMES[@]}"; do wrapper "$W/$name/module/TLM-IBBS" "$W/real/TLM-IBBS" 1; done
log "league of ${#NAMES[@]} set up ($KIT)"

# ---------------------------------------------------------------- one run
RUN=0
declare -A EXIT=()
# run NAME COMMAND [PLAN]: the kit's run, with the plan for this run only.
run() {
  local name=$1 command=$2 plan=${3:-}
  RUN=$((RUN + 1))
  if [ -n "$plan" ]; then
    rm -rf "$W/ks"
    mkdir "$W/ks"
  fi
  (
    export KS_RUN="$W:$RUN"
    if [ -n "$plan" ]; then
      export KS_DIR=$W/ks KS_PLAN=$plan KS_SHIM=$SHIM KS_KIT_PID=$BASHPID
      case "$plan" in
        count | kit:step:*)
          export LD_PRELOAD=$SHIM KILL_SHIM_FILE=$W/ks/steps.kit KILL_SHIM_PID=$BASHPID
          [ "$plan" = count ] || export KILL_SHIM_AT=${plan##*:}
          ;;
      esac
    fi
    exec "$KIT" "$command" "$W/$name" >"$W/$name.out" 2>"$W/$name.err"
  ) &
  { wait $!; } 2>/dev/null
  RC=$?
  EXIT["$name $command"]=$RC
  cp "$W/$name.err" "$W/$name.$command.err"
  settle "$RUN"
  [ "$RC" = 137 ] || judge "$name" "$command" "$RC"
}
# settle RUN: waits (bounded) for what that run started and left running
# (a binkd call whose kit was killed goes on to its end), then kills the
# rest and counts it.
LINGER=0
settle() {
  local i pids
  for i in $(seq 150); do
    pids=$(grep -lsF "KS_RUN=$W:$1" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3)
    [ -z "$pids" ] && return 0
    sleep 0.1
  done
  LINGER=$((LINGER + 1))
  note "run $1 left processes running for 15 s: $(for p in $pids; do tr '\0' ' ' </proc/"$p"/cmdline; echo; done)"
  for i in $pids; do kill -9 "$i" 2>/dev/null; done
}

# ---------------------------------------------------------------- one round
ROUND=0
# round [TARGET PLAN]: every member sends, the co-ordinator cycles, every
# member receives; the command TARGET ("alpha send") runs with PLAN.
round() {
  local target=${1:-} plan=${2:-} name
  ROUND=$((ROUND + 1))
  EXIT=()
  for name in "${NAMES[@]}"; do
    kit "$name" fake-game "R$ROUND of $name:$((ROUND * 10 + ${#name}))"
    [ "$RC" = 0 ] || fail "fake-game $name: $(cat "$W/$name.err")"
  done
  for name in "${NAMES[@]:1}"; do
    run "$name" send "$([ "$target" = "$name send" ] && echo "$plan")"
  done
  run hub cycle "$([ "$target" = "hub cycle" ] && echo "$plan")"
  for name in "${NAMES[@]:1}"; do
    run "$name" receive "$([ "$target" = "$name receive" ] && echo "$plan")"
  done
}

FINDINGS=$W/findings
: >"$FINDINGS"
TRIAL=""
note() { echo "$TRIAL: $*" >>"$FINDINGS"; }

# What the co-ordinator's top-ten must hold after round R delivered.
expected_top() {
  local name
  for name in "${NAMES[@]}"; do echo "${name^} BBS/R$1 of $name/$(($1 * 10 + ${#name}))"; done | sort
}
waiting_for() {   # files in the co-ordinator's outbound for one member
  local stem
  stem=$(printf '%04x%04x' 234 "${ADDRESS[$1]##*/}")
  find "$W/hub/outbound" -maxdepth 1 -name "$stem.*" ! -name '*.bsy' ! -name '*.csy' 2>/dev/null
}

# judge NAME COMMAND CODE: the exit of one run, taken as what the kit
# promises (every run but one the kit was killed in): 0 only when this BBS
# has nothing waiting (a receive: nothing waits for it at the co-ordinator
# either), 75 only when something waits (a receive: with a line saying why
# it could not fetch), 1 with a problem line.
DISHONEST=0 ALARMS=0
judge() {
  local name=$1 command=$2 rc=$3 key="$1 $2" left
  case "$rc" in
    0)
      if [ "$command" = receive ]; then
        left=$(waiting_for "$name")
        [ -z "$left" ] || {
          DISHONEST=$((DISHONEST + 1))
          note "$key exited 0 while mail for it waited at the co-ordinator: $left"
        }
      else
        left=$(leftovers "$name" | grep -vE '/inbound/|\.[bc]sy$' || true)
        [ -z "$left" ] || {
          DISHONEST=$((DISHONEST + 1))
          note "$key exited 0 with mail left: $left"
        }
      fi
      ;;
    75)
      # A receive that made no session cannot know whether anything waits.
      [ "$command" = receive ] || [ -n "$(leftovers "$name")" ] || [ -n "$(leftovers hub)" ] || {
        DISHONEST=$((DISHONEST + 1))
        note "$key exited 75 with nothing waiting: $(cat "$W/$name.err")"
      }
      grep -q '^tlm-kit: ' "$W/$name.err" || {
        DISHONEST=$((DISHONEST + 1))
        note "$key exited 75 without a line saying what waits"
      }
      ;;
    1)
      ALARMS=$((ALARMS + 1))
      grep -q '^tlm-kit: ' "$W/$name.err" || {
        DISHONEST=$((DISHONEST + 1))
        note "$key exited 1 without a problem line"
      }
      note "(exit 1) $key: $(head -c 300 "$W/$name.err" | tr '\n' ' ')"
      ;;
    *)
      DISHONEST=$((DISHONEST + 1))
      note "$key exited $rc: $(head -c 300 "$W/$name.err" | tr '\n' ' ')"
      ;;
  esac
}

# delivered: the last round delivered everything. Says why not on stdout.
delivered() {
  local key name top left why=""
  for key in "${!EXIT[@]}"; do
    [ "${EXIT[$key]}" = 0 ] || why+="$key exited ${EXIT[$key]}: $(head -c 300 "$W/${key% *}.${key#* }.err" | tr '\n' ' '); "
  done
  top=$(top_entries "$W/hub/game/TOP-IBBS.DAT" | sort)
  [ "$top" = "$(expected_top "$ROUND")" ] || why+="the co-ordinator's top-ten is $(echo "$top" | tr '\n' ' '); "
  for name in "${NAMES[@]:1}"; do
    cmp -s "$W/$name/game/TOP-IBBS.DAT" "$W/hub/game/TOP-IBBS.DAT" || why+="$name's top-ten is not the co-ordinator's; "
  done
  for name in "${NAMES[@]}"; do
    left=$(leftovers "$name")
    [ -z "$left" ] || why+="$name left: $(echo "$left" | sed "s|$W/||" | tr '\n' ' '); "
  done
  echo "$why"
  [ -z "$why" ]
}

# Lost: a BBS's newest scores missing from the top-ten; duplicated: one
# entry twice, or a BBS with two entries (its slot doubled).
LOST=0 DUPLICATED=0
count_scores() {
  local top name
  top=$(top_entries "$W/hub/game/TOP-IBBS.DAT")
  if [ -n "$(echo "$top" | sort | uniq -d)" ] || [ -n "$(echo "$top" | cut -d/ -f1 | sort | uniq -d)" ]; then
    DUPLICATED=$((DUPLICATED + 1))
    note "duplicated in the top-ten: $(echo "$top" | tr '\n' ' ')"
  fi
  for name in "${NAMES[@]}"; do
    echo "$top" | grep -xF "${name^} BBS/R$ROUND of $name/$((ROUND * 10 + ${#name}))" >/dev/null || {
      LOST=$((LOST + 1))
      note "the newest scores of $name are not in the top-ten: $(echo "$top" | tr '\n' ' ')"
    }
  done
}

# Puts the league back by hand after a trial that did not recover, so the
# next trial starts clean: locks, busy flags and stray files removed.
mend() {
  local name
  for name in "${NAMES[@]}"; do
    leftovers "$name" | while read -r f; do rm -f "$f"; done
  done
}

# ---------------------------------------------------------------- the plans
round
delivered >/dev/null || fail "the first round did not deliver: $(delivered)"
log "a first round delivered"
TARGETS=("alpha send" "hub cycle" "alpha receive")
PLANS=()
for target in "${TARGETS[@]}"; do
  round "$target" count
  why=$(delivered) || fail "the counting round of $target did not deliver: $why"
  plans=()
  kit_steps=$(cat "$W/ks/steps.kit" 2>/dev/null || echo 0)
  for k in $(seq "$kit_steps"); do plans+=("kit:step:$k"); done
  while read -r n direct program args; do
    [ "$direct" = 1 ] && plans+=("$n:before" "$n:after")
    steps=$(cat "$W/ks/steps.$n" 2>/dev/null || echo 0)
    for k in $(seq "$steps"); do plans+=("$n:step:$k"); done
    log "  $target: run $n is $program $args ($steps steps)"
  done <"$W/ks/calls.log"
  log "$target: $kit_steps steps of the kit, $(wc -l <"$W/ks/calls.log") programs, ${#plans[@]} kill points"
  if [ "$SWEEP" = long ]; then
    every=1
  else
    every=$(((${#plans[@]} + 11) / 12))
  fi
  for i in "${!plans[@]}"; do
    [ $((i % every)) = $((every / 2 % every)) ] && PLANS+=("$target|${plans[$i]}")
  done
done
log "${#PLANS[@]} trials ($SWEEP)"

# ---------------------------------------------------------------- the trials
KILLS=0 MISSED=0 LATE=0 STUCK=0 TRIALS=0
[ -z "${ONLY:-}" ] || PLANS=("$ONLY")
for entry in "${PLANS[@]}"; do
  target=${entry%|*} plan=${entry#*|}
  TRIAL="$target at $plan"
  TRIALS=$((TRIALS + 1))
  round "$target" "$plan"
  killed=${EXIT[$target]}
  if [ "$killed" = 137 ]; then
    KILLS=$((KILLS + 1))
  elif [ -e "$W/ks/hit" ] || { [ "${plan#*:}" != before ] && [ "${plan#*:}" != after ] &&
    [ "$(cat "$W/ks/steps.${plan%%:*}" 2>/dev/null || echo 0)" -ge "${plan##*:}" ]; }; then
    KILLS=$((KILLS + 1))
  else
    MISSED=$((MISSED + 1))
    note "the kill point was not reached (exit $killed)"
  fi
  round
  if ! why=$(delivered); then
    LATE=$((LATE + 1))
    note "the next round did not deliver: $why"
    round
    if ! why=$(delivered); then
      STUCK=$((STUCK + 1))
      note "stuck, a second round did not deliver either: $why"
      [ "${STOP_STUCK:-0}" = 1 ] && { head -n 40 "$FINDINGS"; exit 1; }
      mend
      round
    fi
  fi
  count_scores
  [ "${VERBOSE:-0}" = 1 ] && log "$TRIAL: exit $killed"
  [ $((TRIALS % 50)) = 0 ] && log "$TRIALS trials, $LATE late, $STUCK stuck"
done

# At the end every BBS's own check finds nothing to report.
for name in "${NAMES[@]}"; do cp "$W/real/TLM-IBBS" "$W/$name/module/TLM-IBBS"; done
CHECKS=0
for name in "${NAMES[@]}"; do
  kit "$name" check
  [ "$RC" = 0 ] || {
    CHECKS=$((CHECKS + 1))
    TRIAL="final check" note "check of $name exited $RC: $(head -c 300 "$W/$name.out" | tr '\n' ' ')"
  }
done

echo "kill sweep ($SWEEP, ${#NAMES[@]} BBSes, $KIT): $TRIALS trials, $KILLS kill points hit, $MISSED missed;" \
  "not delivered in the next round $LATE, stuck $STUCK, lost $LOST, duplicated $DUPLICATED," \
  "dishonest exits $DISHONEST, exit 1 after a kill $ALARMS, left running $LINGER, checks not clean $CHECKS"
[ -z "${FINDINGS_TO:-}" ] || cp "$FINDINGS" "$FINDINGS_TO"
if [ -s "$FINDINGS" ]; then
  echo "findings (first 40 of $(wc -l <"$FINDINGS")):"
  head -n 40 "$FINDINGS"
fi
[ $((MISSED + LATE + STUCK + LOST + DUPLICATED + DISHONEST + LINGER + CHECKS)) = 0 ]
