#!/usr/bin/env bash
# The arm64 build: the VST3 bundle, the LV2 bundle, the Standalone app, the renderer
# and the Debian package, cross-built for aarch64 Linux into BUILD_DIR.
#   cross/arm64/build.sh BUILD_DIR [EXTRA_TARGETS...]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$1"
out=$(cd "$1" && pwd)
shift
jobs=${JOBS:-2}

"$root/cross/arm64/deps.sh"

# Benchmarks are left out: figures measured under an emulator say nothing.
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cross/arm64/Aarch64-Linux-gnu.cmake" \
  -DCORVANE_BUILD_BENCHMARKS=OFF -DCORVANE_TEST_AREAS=tools >"$out/configure.log" ||
  { cat "$out/configure.log"; exit 1; }
cmake --build "$out" -j "$jobs" --target corvane_package_files "$@"
