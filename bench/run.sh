#!/usr/bin/env bash
# Builds TLM-IBBS, DIRLIST and the benchmark's own programs in Release and
# times the co-ordinator's -IBBSIN and -IBBSOUT against the file-system floor
# for leagues of 100, 1,000 and 10,000 members. A benchmark, not a test: it
# takes a few minutes. Needs cmake, a C++ compiler and python3.
#
#   bench/run.sh [--sizes 100,1000,10000] [--runs 15] [--cpus 0,1] [--syscalls]
#
# The league's configuration holds absolute paths of at most 58 bytes, so the
# work folder is a short one under /tmp (or $TLM_BENCH_TMP).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(dirname "$here")
build=${TLM_BENCH_BUILD:-$source_dir/build-bench}

cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j4 --target TLM-IBBS DIRLIST bench-floor bench-runner >/dev/null

work=$(mktemp -d "${TLM_BENCH_TMP:-/tmp}/tlmb.XXXX")
trap 'rm -rf "$work"' EXIT
python3 "$here/bench.py" --bin "$build/bin" --work "$work" "$@"
