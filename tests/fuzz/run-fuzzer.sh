#!/usr/bin/env bash
# Runs one fuzzer for a bounded time: run-fuzzer.sh FUZZ_BUILD_DIR NAME SECONDS [SEED]
# NAME is state (the saved-state reader) or audio (the renderer's audio readers).
# A fixed SEED repeats the same mutations (as far as the time allows); none picks one.
# New inputs go to a scratch corpus and crash reproducers to artifacts, both in
# the build directory; the committed seeds are only read.
set -euo pipefail

build_dir=$(cd "$1" && pwd)
name=$2
seconds=${3:-60}
seed=${4:-0}
here=$(cd "$(dirname "$0")" && pwd)
fuzzer="$build_dir/tests/fuzz/${name}_fuzzer"
scratch="$build_dir/fuzz-corpus-$name"
artifacts="$build_dir/fuzz-artifacts-$name"
log="$build_dir/fuzz-$name.log"

mkdir -p "$scratch" "$artifacts"

case "$name" in
  state)
    cp -n "$here"/corpus/* "$scratch"/
    options=(-dict="$here/state.dict")
    ;;
  audio)
    # Small valid files of every format, written afresh, and the inputs of past findings.
    "$build_dir/tests/fuzz/audio_fuzz_seeds" "$build_dir/audio-seeds" >/dev/null
    cp -n "$build_dir"/audio-seeds/* "$scratch"/
    cp -n "$here"/audio-corpus/* "$scratch"/ 2>/dev/null || true
    # No input this size needs a large allocation: one is a runaway.
    options=(-dict="$here/audio.dict" -max_len=16384 -malloc_limit_mb=512)
    ;;
  *)
    echo "run-fuzzer.sh: unknown fuzzer '$name' (state or audio)" >&2
    exit 2
    ;;
esac

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/lsan.supp}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1:suppressions=$here/ubsan.supp}"

status=0
(cd "$build_dir" && "$fuzzer" -max_total_time="$seconds" -seed="$seed" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
  "${options[@]}" -artifact_prefix="$artifacts/" "$scratch") >"$log" 2>&1 || status=$?

runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)

if [ "$status" -ne 0 ]; then
  tail -n 60 "$log"
  echo "$name fuzzer: FAILED after ${runs:-?} executions; reproducers in $artifacts (full log: $log)"
  exit "$status"
fi

echo "$name fuzzer: ${runs:-?} executions in ${seconds} s (${rate:-?}/s), no crash, no sanitizer report; corpus now $(ls "$scratch" | wc -l) inputs"
