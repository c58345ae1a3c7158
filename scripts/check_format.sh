#!/usr/bin/env bash
# Checks that every C++ file of the checkout is laid out as .clang-format
# says; names each file clang-format would change and fails then
# (`clang-format -i FILE` lays one out). Exits 77 (skipped) without
# clang-format or outside a git checkout. Part of the test suite, so a
# landing that breaks the layout fails its tests; .ci/run runs it as well.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format is not installed"; exit 77; }
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "not a git checkout"; exit 77; }
git ls-files -z '*.cc' '*.h' | xargs -0 clang-format --dry-run --Werror
