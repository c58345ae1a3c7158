#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz", clang with AddressSanitizer
# and UndefinedBehaviorSanitizer) and fuzzes each one for a set time on a
# copy of its seed corpus. New inputs and crash files go to a scratch
# directory, never into the repository. Prints the executions per target;
# exits non-zero when any target found a crash, a leak, a hang or a broken
# property (the scratch directory of that target is then kept and named).
#
#   scripts/fuzz.sh [seconds-per-target]    (default 60; CI runs 10)
#
# TLM_FUZZ_BUILD_DIR puts the build elsewhere than the preset's build-fuzz;
# TLM_FUZZ_TARGETS limits the run to some targets ("packet scanin").
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
build_dir="${TLM_FUZZ_BUILD_DIR:-build-fuzz}"
jobs="${TLM_FUZZ_JOBS:-2}"

# Each target and the longest input it is given, from fuzz/targets.txt.
declare -A max_len=()
all_targets=()
while read -r name bytes; do
  case "$name" in '' | '#'*) continue ;; esac
  max_len[$name]="$bytes"
  all_targets+=("$name")
done <fuzz/targets.txt
read -r -a targets <<<"${TLM_FUZZ_TARGETS:-${all_targets[*]}}"
for target in "${targets[@]}"; do
  [ -n "${max_len[$target]:-}" ] || { echo "no fuzz target $target in fuzz/targets.txt"; exit 2; }
done

cmake --preset fuzz -B "$build_dir" >/dev/null
cmake --build "$build_dir" --target fuzz_targets -j "$jobs"

scratch_root="$(mktemp -d "${TMPDIR:-/tmp}/tlm-fuzz.XXXXXX")"
failed=()
for target in "${targets[@]}"; do
  binary="$build_dir/fuzz/fuzz_$target"
  scratch="$scratch_root/$target"
  mkdir -p "$scratch/corpus"
  cp fuzz/corpus/"$target"/* "$scratch/corpus/"
  status=0
  "$binary" "$scratch/corpus" \
    -max_total_time="$seconds" -max_len="${max_len[$target]}" \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$scratch/" >"$scratch/log" 2>&1 || status=$?
  executions="$(sed -n 's/^stat::number_of_executed_units: *//p' "$scratch/log" | tail -1)"
  if [ "$status" -eq 0 ]; then
    printf '%-16s %12s executions\n' "$target" "${executions:-?}"
  else
    printf '%-16s %12s executions  FAILED (exit %d), see %s\n' \
      "$target" "${executions:-?}" "$status" "$scratch"
    grep -E '^(==[0-9]+==ERROR|SUMMARY|broken:|.*runtime error:)' "$scratch/log" | head -5 || true
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]}"
  exit 1
fi
rm -rf "$scratch_root"
