#!/usr/bin/env bash
# The Windows build: static codec libraries, then both plug-ins' VST3 bundles and
# Standalone apps, Corvane's preset files, and the renderer, cross-built with MinGW-w64 into
# BUILD_DIR/corvane.
#   cross/windows/build.sh BUILD_DIR [EXTRA_TARGETS...]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$1"
out=$(cd "$1" && pwd)
shift
jobs=${JOBS:-2}

"$root/scripts/install-deps.sh" g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev nsis zip wine wine64

"$root/cross/windows/build-deps.sh" "$out"

# The products need no display or audio device; the tests run in this Wine prefix.
cmake -S "$root" -B "$out/corvane" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cross/windows/MinGW-w64-x86_64.cmake" \
  -DCORVANE_WINDOWS_PREFIX="$out/deps/prefix" -DCORVANE_WINEPREFIX="$out/wine" \
  -DCMAKE_PROJECT_INCLUDE="$root/cross/windows/CorvaneWindows.cmake" \
  -DCORVANE_FORMATS="VST3;Standalone" -DCORVANE_BUILD_BENCHMARKS=OFF \
  -DCORVANE_TEST_AREAS="tools;windows" >"$out/configure.log" ||
  { cat "$out/configure.log"; exit 1; }
cmake --build "$out/corvane" -j "$jobs" --target Corvane_VST3 corvane-vst3-preset-files Corvane_Standalone corvane-render \
  CorvaneStudio_VST3 CorvaneStudio_Standalone "$@"
