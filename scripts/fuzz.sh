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

# Target and the longest input it is given (each target cuts its input to
# the same length, so a run stays small).
declare -A max_len=(
  [text_number]=256
  [address]=256
  [prompted_input]=2048
  [configuration]=1024
  [nodelist]=4096
  [scanin]=4096
  [scanout]=512
  [packet]=4096
  [gameupg]=8194
  [cfgupg]=2048
)
targets=(${TLM_FUZZ_TARGETS:-text_number address prompted_input configuration nodelist scanin scanout packet gameupg cfgupg})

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
