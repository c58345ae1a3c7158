#!/usr/bin/env bash
# The league across a simulated internet, at the benchmark's sizes: one
# netsim/run per combination of league size, round trip and binkd's
# maxclients on the co-ordinator, one after the other (each run takes the
# machine's processors), and a table of their figures. As root; needs what
# scripts/deps.sh installs.
#
#   bench/netsim.sh [--sizes 100,250,500,1000] [--rtts 100] [--loss 2] [--maxclients -]
#                   [--kit PATH] [--out DIR]
#
# --maxclients takes a list too; "-" is the kit's own binkd.cfg. The runs'
# whole output and their figures as JSON stay in DIR (default: a scratch
# folder, named at the end). Exit 1 when a run did not pass.
set -u
HERE=$(cd "$(dirname "$0")/.." && pwd)
SIZES=100,250,500,1000 RTTS=100 LOSS=2 CLIENTS=- KIT="$HERE/build/bin/tlm-kit" OUT=""
while [ $# -gt 0 ]; do
  case "$1" in
    --sizes) SIZES=$2 ;;
    --rtts) RTTS=$2 ;;
    --loss) LOSS=$2 ;;
    --maxclients) CLIENTS=$2 ;;
    --kit) KIT=$2 ;;
    --out) OUT=$2 ;;
    *) echo "usage: bench/netsim.sh [--sizes N,..] [--rtts MS,..] [--loss PCT] [--maxclients M|-,..] [--kit PATH] [--out DIR]" >&2
       exit 2 ;;
  esac
  shift 2
done
[ -n "$OUT" ] || OUT=$(mktemp -d /tmp/netsim-bench.XXXXXX)
mkdir -p "$OUT"
# Every BBS's folder gets its own copy of TLM-IBBS and DIRLIST, all in the
# run's memory: the programs the runs use are copies without their debug
# sections (a thousand BBSes hold 2.6 GB of them so, 17 GB otherwise),
# with the kit's templates where it looks for them.
BIN=$(dirname "$KIT")
mkdir -p "$OUT/bin" "$OUT/share/tlm-ibbs"
for program in tlm-kit TLM-IBBS DIRLIST TLM-SCORES; do
  cp "$BIN/$program" "$OUT/bin/" && strip "$OUT/bin/$program" || { echo "no $BIN/$program" >&2; exit 1; }
done
cp "$BIN"/../share/tlm-ibbs/*.in "$OUT/share/tlm-ibbs/" || { echo "no templates in $BIN/../share/tlm-ibbs" >&2; exit 1; }
KIT=$OUT/bin/tlm-kit
status=0
for n in ${SIZES//,/ }; do
  for rtt in ${RTTS//,/ }; do
    for clients in ${CLIENTS//,/ }; do
      name="n$n-rtt$rtt-loss$LOSS-mc$clients"
      extra=()
      [ "$clients" = - ] || extra=(--maxclients "$clients")
      echo "== $name"
      python3 "$HERE/netsim/run" --bbses "$n" --rtt "$rtt" --loss "$LOSS" --apart --kit "$KIT" \
        --json "$OUT/$name.json" "${extra[@]}" >"$OUT/$name.log" 2>&1 || status=1
      tail -n 1 "$OUT/$name.log"
    done
  done
done
python3 - "$OUT" <<'PY'
import glob, json, os, re, sys
rows = []
for path in sorted(glob.glob(os.path.join(sys.argv[1], "*.json"))):
    f = json.load(open(path))
    c = f.get("cycle_regular_s") or {}
    s = f.get("send_s") or {}
    r = f.get("receive_s") or {}
    # The cycles' steps from the kit's log, per regular cycle.
    steps, regular = f.get("cycle_steps_ms", {}), max(1, len(f.get("cycle_s", [])) - 1)
    scan, calls = steps.get("crashmail SCAN", [0, 0]), steps.get("binkd calls", [0, 0])
    busy = f.get("refused_busy", {})
    # The round trip before the league starts, and a second into each cycle.
    medians = [m.group(1) for m in (re.match(r"median ([\d.]+)", t or "")
                                    for t in [f.get("rtt_measured_ms")] + f.get("rtt_in_cycle_ms", [])) if m]
    rtt = "%s / %s ms" % (medians[0], ", ".join(medians[1:]) or "-") if medians else ""
    rows.append((f["bbses"], f.get("maxclients") or "kit's", rtt,
                 "%.1f s" % f.get("setup_s", 0),
                 "%.1f / %.1f s" % (c.get("median", 0), c.get("max", 0)), f.get("calls_at_once_max", ""),
                 "%.2f s" % (scan[1] / 1000.0 / regular), "%.1f s" % (calls[1] / 1000.0 / regular),
                 "%s of %s (%.1f%%)" % (busy.get("receives_busy", "?"), busy.get("receives", "?"),
                                        busy.get("receives_busy_pct", 0)),
                 busy.get("sessions", "?"),
                 "%.2f / %.2f s" % (s.get("median", 0), s.get("p90", 0)),
                 "%.2f / %.2f s" % (r.get("median", 0), r.get("p90", 0)),
                 f.get("bytes_per_member_day", ""),
                 "PASS" if not f.get("problems") else "FAIL: " + f["problems"][0][:60]))
print("| BBSes | maxclients | round trip measured, before / in each cycle (median) | set-up | cycle, median / longest | calls at once, most "
      "| SCAN a cycle | binkd's calls a cycle | receives refused as busy | sessions refused "
      "| send, median / p90 | receive, median / p90 | bytes per member and day | verdict |")
print("|" + "---|" * 14)
for row in sorted(rows, key=lambda r: (r[0], str(r[1]))):
    print("| " + " | ".join(str(v) for v in row) + " |")
PY
echo "runs and figures in $OUT"
exit $status
