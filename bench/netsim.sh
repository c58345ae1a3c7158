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
import glob, json, os, sys
rows = []
for path in sorted(glob.glob(os.path.join(sys.argv[1], "*.json"))):
    f = json.load(open(path))
    c = f.get("cycle_regular_s") or {}
    s = f.get("send_s") or {}
    r = f.get("receive_s") or {}
    rows.append((f["bbses"], f["rtt_ms"], f["loss_pct"], f.get("maxclients") or "kit's",
                 f.get("rtt_measured_ms", ""), "%.1f s" % f.get("setup_s", 0),
                 "%.2f / %.2f s" % (c.get("median", 0), c.get("max", 0)),
                 "%.2f s" % (f.get("cycle_last_s") or 0), f.get("calls_at_once_max", ""),
                 "%.2f / %.2f s" % (s.get("median", 0), s.get("p90", 0)),
                 "%.2f / %.2f s" % (r.get("median", 0), r.get("p90", 0)),
                 f.get("bytes_per_member_day", ""), f.get("hub_bytes", ""),
                 "PASS" if not f.get("problems") else "FAIL: " + f["problems"][0][:60]))
print("| BBSes | round trip | loss | maxclients | round trip measured | set-up | co-ordinator's cycle, "
      "median / longest | last cycle | calls at once | member's send, median / p90 | receive, median / p90 "
      "| bytes per member and day | hub's bytes | verdict |")
print("|" + "---|" * 14)
for row in sorted(rows, key=lambda r: (r[0], r[1], str(r[3]))):
    print("| " + " | ".join(str(v) for v in row) + " |")
PY
echo "runs and figures in $OUT"
exit $status
