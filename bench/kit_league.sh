#!/usr/bin/env bash
# The league at scale over the real mail programs: one whole cycle (every
# member sends, the co-ordinator cycles, every member receives) of a league
# of 10 and of 100 members, each BBS set up by tlm-kit with its own binkd
# server on 127.0.0.1. Prints the time of each phase, per member, and where
# it goes (module runs, tosser, mailer sessions). A benchmark, not a test:
# the league of 100 takes about a minute. Needs crashmail and binkd.
#
#   bench/kit_league.sh [--sizes 10,100] [--keep]
set -euo pipefail
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
PATH="$PATH:/usr/sbin"
command -v crashmail >/dev/null && command -v binkd >/dev/null ||
  { echo "crashmail and binkd are needed (apt-get install crashmail binkd)" >&2; exit 1; }
cmake --preset default -S "$source_dir" >/dev/null
cmake --build "$source_dir/build" -j4 --target TLM-IBBS DIRLIST tlm_kit >/dev/null
exec /usr/bin/python3 "$source_dir/bench/kit_league.py" --bin "$source_dir/build/bin" "$@"
