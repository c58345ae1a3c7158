#!/usr/bin/env bash
# Times TLM-SCORES in each of its forms on a co-ordinator's module folder of
# a 10,000-member league against the co-ordinator's -IBBSOUT over the same
# database: once ranking only (a node list holding the co-ordinator alone,
# so nothing is sent) and once whole (ranking and a packet and a message to
# every member). Then measures the peak RSS of each form (the largest of
# three runs, from /usr/bin/time) against the bound of 16 MiB, and exits 1
# when a form passes it. The league is made by bench/league.py and filed by
# a real -IBBSIN; with --history NIGHTS the module folder also holds that
# many nights of the history a kit's co-ordinator keeps (bench/history.py:
# every night with every BBS's record) and ten past champions, so the forms
# show moves, the BBSes by best score, the champions and the chart. A
# benchmark, not a test. Needs cmake, a C++ compiler, python3, hyperfine
# and /usr/bin/time.
#
#   bench/scores.sh [--members 10000] [--runs 10] [--history NIGHTS]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(dirname "$here")
build=${TLM_BENCH_BUILD:-$source_dir/build-bench}
members=10000
runs=10
history=0
while [ $# -gt 0 ]; do
  case "$1" in
    --members) members="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --history) history="$2"; shift 2 ;;
    *) echo "usage: bench/scores.sh [--members N] [--runs R] [--history NIGHTS]" >&2; exit 2 ;;
  esac
done
command -v hyperfine >/dev/null || { echo "bench/scores.sh needs hyperfine (apt-get install hyperfine)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "bench/scores.sh needs /usr/bin/time (apt-get install time)" >&2; exit 1; }

cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j4 --target TLM-IBBS DIRLIST TLM-SCORES >/dev/null
bin="$build/bin"

# The configuration holds absolute paths of at most 58 bytes: a short work
# folder, and every run restores the league in place.
work=$(mktemp -d "${TLM_BENCH_TMP:-/tmp}/tlms.XXXX")
trap 'rm -rf "$work"' EXIT
league="$work/l"
python3 "$here/league.py" "$league" "$members" >/dev/null
(cd "$league/module" && "$bin/TLM-IBBS" -IBBSIN >/dev/null)
records=$(( $(stat -c %s "$league/module/TLM-IBBS.DAT") / 74 ))
[ "$records" -eq $(( (members + 1) * 10 )) ] || [ "$records" -eq $(( members * 10 )) ] ||
  { echo "the -IBBSIN filing left $records score records" >&2; exit 1; }
if [ "$history" -gt 0 ]; then
  python3 "$here/history.py" "$league/module" "$history"
  echo "history: $history nights ($(du -h "$league/module/TLM-HIST.DAT" | cut -f1))"
fi
cp -a "$league" "$work/whole"
cp -a "$league" "$work/ranking"
head -c 47 "$league/module/TLM-NODE.DAT" >"$work/ranking/module/TLM-NODE.DAT"
module="$league/module"

echo "league: $members members, $records score records ($(du -h "$module/TLM-IBBS.DAT" | cut -f1)); $runs runs each"
"$bin/TLM-SCORES" --html "$module" >"$work/page.html"
"$bin/TLM-SCORES" --json "$module" >"$work/standings.json"
echo "output: --html $(du -h "$work/page.html" | cut -f1), --json $(du -h "$work/standings.json" | cut -f1)"

restore() { echo "rm -rf $league && cp -a $work/$1 $league"; }
hyperfine --style basic --warmup 2 --runs "$runs" --export-markdown "$work/times.md" \
  --prepare true --prepare true --prepare true --prepare true \
  --prepare "$(restore ranking)" --prepare "$(restore whole)" \
  -n "TLM-SCORES --html" "$bin/TLM-SCORES --html $module >/dev/null" \
  -n "TLM-SCORES --json" "$bin/TLM-SCORES --json $module >/dev/null" \
  -n "TLM-SCORES --ansi" "$bin/TLM-SCORES --ansi $module >/dev/null" \
  -n "TLM-SCORES --text" "$bin/TLM-SCORES --text $module >/dev/null" \
  -n "TLM-IBBS -IBBSOUT, ranking only" "cd $module && $bin/TLM-IBBS -IBBSOUT >/dev/null" \
  -n "TLM-IBBS -IBBSOUT, ranking and sending" "cd $module && $bin/TLM-IBBS -IBBSOUT >/dev/null" \
  >/dev/null
cat "$work/times.md"

# Each form is written as it is made: its peak RSS does not grow with what
# it writes.
bound_kib=$((16 * 1024))
over=0
echo
echo "| form | peak RSS | output | within 16 MiB |"
echo "|---|---|---|---|"
for form in --text --ansi --html --json; do
  peak=0
  for _ in 1 2 3; do
    /usr/bin/time -f %M -o "$work/rss" "$bin/TLM-SCORES" "$form" "$module" >"$work/out"
    kib=$(tail -1 "$work/rss")
    [ "$kib" -gt "$peak" ] && peak=$kib
  done
  within=yes
  [ "$peak" -le "$bound_kib" ] || { within=NO; over=1; }
  printf '| `TLM-SCORES %s` | %s MiB | %s | %s |\n' "$form" \
    "$(awk -v k="$peak" 'BEGIN { printf "%.1f", k / 1024 }')" \
    "$(du -h "$work/out" | cut -f1)" "$within"
done
[ "$over" = 0 ] || { echo "a form passed the 16 MiB bound" >&2; exit 1; }
