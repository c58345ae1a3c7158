#!/usr/bin/env bash
# Builds TLM-IBBS and DIRLIST in Release and times the co-ordinator's
# -IBBSIN and -IBBSOUT against the bare file-system floor for leagues of
# 100, 1000 and 10000 members. Not a test: it takes a few minutes.
#
#   bench/run.sh [--sizes 100,1000,10000] [--runs 5] [other bench.py options]
#
# The harness lives in /work/shared/perf (or $TLM_PERF). The work folder is
# kept short because the installation's configuration holds absolute paths.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(dirname "$here")
build=${TLM_BENCH_BUILD:-$source_dir/build-bench}
perf=${TLM_PERF:-/work/shared/perf}

cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j4 --target TLM-IBBS DIRLIST >/dev/null

work=$(mktemp -d /tmp/tlmb.XXXX)
trap 'rm -rf "$work"' EXIT
python3 "$perf/bench.py" --bin "$build/bin" --work "$work" --sizes 100,1000,10000 "$@"
