#!/usr/bin/env bash
# The checkout's layout and lint gate: every C++ file laid out as
# .clang-format says (`clang-format -i FILE` lays one out), every shell
# script clean of shellcheck's warnings and errors (its style notes are
# left to taste), every Python script clean of pyflakes' findings. Names
# each finding and fails then. Exits 77 (skipped) when one of the three
# tools is missing (scripts/deps.sh installs them) or outside a git
# checkout. Part of the test suite, so a landing that breaks it fails its
# tests; .ci/run runs it as well.
set -euo pipefail
cd "$(dirname "$0")/.."
for tool in clang-format shellcheck pyflakes3; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "not a git checkout"; exit 77; }

# Scripts are found by their first line as well as by their name, so one
# without an extension (.ci/run, netsim/run) is checked too.
shell=() python=()
while IFS= read -r -d '' file; do
  case "$file" in
    *.sh) shell+=("$file") ;;
    *.py) python+=("$file") ;;
    *)
      IFS= read -r first <"$file" || true
      case "$first" in
        '#!'*bash* | '#!'*/sh) shell+=("$file") ;;
        '#!'*python*) python+=("$file") ;;
      esac
      ;;
  esac
done < <(git ls-files -z -- ':!:*.cc' ':!:*.h' ':!:fuzz/corpus/*')

status=0
git ls-files -z '*.cc' '*.h' | xargs -0 clang-format --dry-run --Werror || status=1
shellcheck --external-sources --severity=warning "${shell[@]}" || status=1
pyflakes3 "${python[@]}" || status=1
exit "$status"
