#!/usr/bin/env bash
# The --html page of a league with hostile and non-ASCII names, rendered by
# headless Chromium: the DOM read back must hold the ten rows in rank order
# with the right names and scores, the all-time high, and no element that
# came from a name. Also checks the --json document of the same league and
# takes a screenshot of the page.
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
"$bin/write_test_league" "$scratch/league" "$scratch/expected.json"
"$bin/TLM-SCORES" --html "$scratch/league" >"$scratch/page.html"
"$bin/TLM-SCORES" --json "$scratch/league" >"$scratch/standings.json"

browser=(chromium --headless --disable-gpu --no-first-run
  --disable-background-networking --disable-component-update --disable-sync
  --hide-scrollbars)
# Chromium's sandbox does not start for root; everyone else keeps it.
[ "$(id -u)" -ne 0 ] || browser+=(--no-sandbox)

"${browser[@]}" --user-data-dir="$scratch/profile-dom" \
  --dump-dom "file://$scratch/page.html" >"$scratch/dom.html" 2>"$scratch/dom.log" ||
  { cat "$scratch/dom.log"; exit 1; }
python3 "$here/check_page.py" "$scratch/expected.json" "$scratch/dom.html" "$scratch/standings.json"

rm -f "$screenshot"
"${browser[@]}" --user-data-dir="$scratch/profile-shot" --window-size=720,1240 \
  --screenshot="$screenshot" "file://$scratch/page.html" >"$scratch/shot.log" 2>&1 ||
  { cat "$scratch/shot.log"; exit 1; }
[ -s "$screenshot" ] || { echo "no screenshot written"; exit 1; }
echo "screenshot: $screenshot"
