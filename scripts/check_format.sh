#!/usr/bin/env bash
# The checkout's layout and lint gate: every C++ file laid out as
# .clang-format says (`clang-format -i FILE` lays one out), every shell
# script clean of shellcheck's warnings and errors (its style notes are
# left to taste), every Python script clean of pyflakes' findings, and the
# C++ sources of src/ and tools/ (tests aside) clean of the checks of
# .clang-tidy, run through the compile commands of the build folder (the
# first argument, build/ by default), with no function over 60 lines but
# those scripts/long_functions.txt names. Names each finding and fails
# then. Exits 77 (skipped) when one of the tools is missing
# (scripts/deps.sh installs them), outside a git checkout, or when the
# build folder has no compile commands yet. Part of the test suite, so a
# landing that breaks it fails its tests; .ci/run runs it as well.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="$(realpath -m "${1:-build}")"
for tool in clang-format shellcheck pyflakes3 clang-tidy-14; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "not a git checkout"; exit 77; }
[ -f "$build_dir/compile_commands.json" ] || { echo "no $build_dir/compile_commands.json: configure first"; exit 77; }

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

# clang-tidy, six files at a time (about 20 s for the tree); a long
# function is a finding unless the list names it, and a name on the list
# that is no longer long is one too, so the list only shrinks.
findings="$(mktemp)"
trap 'rm -f "$findings"' EXIT
git ls-files -z 'src/*.cc' 'tools/*.cc' ':!:*_test.cc' |
  xargs -0 -P 6 -n 4 clang-tidy-14 -p "$build_dir" --quiet 2>/dev/null |
  grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' >"$findings" || true
root="$(pwd)/"
long="$(grep -F '[readability-function-size]' "$findings" |
  sed -E "s|^${root}||; s|^([^:]+):[0-9]+:[0-9]+: warning: function '([^']+)'.*|\1 \2|" | sort -u)"
listed="$(grep -v '^#' scripts/long_functions.txt | awk 'NF { print $1, $2 }' | sort -u)"
if grep -vF '[readability-function-size]' "$findings"; then status=1; fi
while read -r entry; do
  [ -n "$entry" ] || continue
  echo "$entry: over 60 lines; split it (or, for a table, name it in scripts/long_functions.txt)"
  status=1
done < <(comm -23 <(echo "$long") <(echo "$listed"))
while read -r entry; do
  [ -n "$entry" ] || continue
  echo "$entry: no longer over 60 lines; take its line out of scripts/long_functions.txt"
  status=1
done < <(comm -13 <(echo "$long") <(echo "$listed"))
exit "$status"
