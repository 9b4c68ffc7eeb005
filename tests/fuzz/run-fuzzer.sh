#!/usr/bin/env bash
# Runs the saved-state fuzzer for a bounded time: run-fuzzer.sh FUZZ_BUILD_DIR SECONDS [SEED]
# A fixed SEED repeats the same mutations (as far as the time allows); none picks one.
# New inputs go to a scratch corpus and crash reproducers to artifacts/, both in
# the build directory; the committed seeds are only read.
set -euo pipefail

build_dir=$(cd "$1" && pwd)
seconds=${2:-60}
seed=${3:-0}
here=$(cd "$(dirname "$0")" && pwd)
fuzzer="$build_dir/tests/fuzz/state_fuzzer"
scratch="$build_dir/fuzz-corpus"
artifacts="$build_dir/fuzz-artifacts"
log="$build_dir/fuzz.log"

mkdir -p "$scratch" "$artifacts"
cp -n "$here"/corpus/* "$scratch"/

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

status=0
(cd "$build_dir" && "$fuzzer" -max_total_time="$seconds" -seed="$seed" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
  -dict="$here/state.dict" -artifact_prefix="$artifacts/" "$scratch") >"$log" 2>&1 || status=$?

runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)

if [ "$status" -ne 0 ]; then
  tail -n 60 "$log"
  echo "state fuzzer: FAILED after ${runs:-?} executions; reproducers in $artifacts (full log: $log)"
  exit "$status"
fi

echo "state fuzzer: ${runs:-?} executions in ${seconds} s (${rate:-?}/s), no crash, no sanitizer report; corpus now $(ls "$scratch" | wc -l) inputs"
