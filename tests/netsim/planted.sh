#!/usr/bin/env bash
# The league simulator on broken stand-ins of the kit and the module
# (netsim/run --plant FAULT), one small run per fault, side by side: each
# must fail and name its fault.
#
#   planted.sh NETSIM-RUN TLM-KIT
#
# Exit 0 when every fault was named; 77 (skipped) where network namespaces
# cannot be made; 1 with a "FAIL:" line per fault that was not.
set -u
RUN=${1:?usage: planted.sh NETSIM-RUN TLM-KIT}
KIT=${2:?usage: planted.sh NETSIM-RUN TLM-KIT}
OUT=$(mktemp -d /tmp/netsim-planted.XXXXXX)
PIDS=()
stop_all() {
  local pid
  for pid in "${PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null; done
  wait
  rm -rf "$OUT"
}
trap stop_all EXIT
HERE=$(dirname "$RUN")

# fault<TAB>what the run must say of it (an extended regular expression)
python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); import standin
for name, (_, said) in sorted(standin.FAULTS.items()): print(name + "\t" + said)' "$HERE" >"$OUT/faults" ||
  { echo "FAIL: no list of faults"; exit 1; }
while IFS=$'\t' read -r fault _; do
  python3 "$RUN" --bbses 4 --cycles 1 --period 5 --rtt 40 --loss 0 --plant "$fault" --kit "$KIT" \
    >"$OUT/$fault.log" 2>&1 &
  PIDS+=($!)
done <"$OUT/faults"
status=0
i=0
while IFS=$'\t' read -r fault said; do
  wait "${PIDS[$i]}"
  code=$?
  i=$((i + 1))
  if [ "$code" = 77 ]; then tail -n 1 "$OUT/$fault.log"; exit 77; fi
  if [ "$code" = 1 ] && grep -qE "^netsim: (problem|FAIL): .*$said" "$OUT/$fault.log"; then
    echo "$fault: named ($(grep -m1 -oE "$said" "$OUT/$fault.log"))"
  else
    echo "FAIL: $fault (exit $code) not named as \"$said\":"
    grep -E "^netsim: (problem|FAIL|PASS)" "$OUT/$fault.log" | head -n 5
    status=1
  fi
done <"$OUT/faults"
PIDS=()
exit $status
