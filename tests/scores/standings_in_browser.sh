#!/usr/bin/env bash
# The --html page rendered by headless Chromium, for two leagues: the test
# league with hostile and non-ASCII names, and a plain one, each without
# and with the history a kit's co-ordinator keeps. For each, the DOM read
# back must hold the ten rows in rank order with the right names and
# scores, the all-time high, the date it was made, the member that left
# marked, and no element that came from a name; with history also each
# place's move, the BBSes by best score with their players, the champions
# before and the season's chart. The --json document of the same league is
# checked too. At 390 px (a phone) and at 1024 px neither the page nor a
# part of it may scroll sideways. The screenshot is of the plain league
# with its history, as the README shows it.
#
#   standings_in_browser.sh BIN_DIR SCREENSHOT.png
#
# Skipped (77) when chromium is not installed; scripts/deps.sh installs it.
set -euo pipefail
bin="$1"
screenshot="$2"
here="$(cd "$(dirname "$0")" && pwd)"

command -v chromium >/dev/null || { echo "chromium is not installed"; exit 77; }

scratch="$(mktemp -d "${TMPDIR:-/tmp}/tlm-scores.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

browser=(chromium --headless --disable-gpu --no-first-run
  --disable-background-networking --disable-component-update --disable-sync
  --hide-scrollbars)
# Chromium's sandbox does not start for root; everyone else keeps it.
[ "$(id -u)" -ne 0 ] || browser+=(--no-sandbox)

for league in test plain test-history plain-history; do
  dir="$scratch/$league"
  mkdir -p "$dir"
  kind=()
  [[ $league == plain* ]] && kind+=(plain)
  [[ $league == *-history ]] && kind+=(history)
  "$bin/write_test_league" "$dir/league" "$dir/expected.json" "${kind[@]}"
  "$bin/TLM-SCORES" --html "$dir/league" >"$dir/page.html"
  "$bin/TLM-SCORES" --json "$dir/league" >"$dir/standings.json"

  "${browser[@]}" --user-data-dir="$dir/profile-dom" \
    --dump-dom "file://$dir/page.html" >"$dir/dom.html" 2>"$dir/dom.log" ||
    { cat "$dir/dom.log"; exit 1; }
  echo "$league league:"
  python3 "$here/check_page.py" "$dir/expected.json" "$dir/dom.html" "$dir/standings.json"

  for width in 390 1024; do
    python3 "$here/check_page.py" --frame "$width" "$dir/page.html" >"$dir/measure-$width.html"
    "${browser[@]}" --user-data-dir="$dir/profile-$width" --window-size=$((width + 200)),900 \
      --virtual-time-budget=3000 --dump-dom "file://$dir/measure-$width.html" \
      >"$dir/shown-$width.html" 2>"$dir/shown-$width.log" || { cat "$dir/shown-$width.log"; exit 1; }
    python3 "$here/check_page.py" --width "$width" "$dir/shown-$width.html"
  done
done

rm -f "$screenshot"
"${browser[@]}" --user-data-dir="$scratch/profile-shot" --window-size=720,1900 \
  --screenshot="$screenshot" "file://$scratch/plain-history/page.html" >"$scratch/shot.log" 2>&1 ||
  { cat "$scratch/shot.log"; exit 1; }
[ -s "$screenshot" ] || { echo "no screenshot written"; exit 1; }
echo "screenshot: $screenshot"
