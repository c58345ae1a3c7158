#!/usr/bin/env bash
# The main job: builds the programs and runs one league cycle of a
# co-ordinator and two members in a fresh folder under /tmp, then prints
# the league's top-ten, the all-time high and where the files are.
set -euo pipefail
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$source_dir"
cmake --preset default >/dev/null
cmake --build build -j2 --target TLM-IBBS DIRLIST league_demo >/dev/null
exec build/bin/league_demo
