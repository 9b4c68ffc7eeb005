#!/usr/bin/env bash
# The Windows renderer renders the demo loop under Wine; its output is compared with
# the Linux renderer's, sample by sample, in ulp (cross/windows/compare-renders.py).
#   render-matches-linux.sh WINEPREFIX WINDOWS_BUILD LINUX_BUILD WORK_DIR [RENDER FLAGS...]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
prefix=$1 windows=$2 linux=$3 work=$4
shift 4

mkdir -p "$work"
cd "$work"
rm -f drums.wav linux.wav windows.wav
"$linux/devtools/demo-loop/corvane-demo-loop" drums.wav >/dev/null
"$linux/apps/render/corvane-render" drums.wav linux.wav "$@" >linux.log
# Relative names: Wine starts the program in this folder (drive Z:).
"$root/cross/windows/wine-run.sh" "$prefix" "$windows/apps/render/corvane-render.exe" drums.wav windows.wav "$@" >windows.log
# The reports must agree on everything but the file names and the speed.
diff <(grep -vE 'real time|wrote|->' linux.log) <(grep -vE 'real time|wrote|->' windows.log | tr -d '\r') ||
  { echo "render-matches-linux: the reports differ" >&2; exit 1; }
# The C runtimes' exp2f may differ by an ulp, which the shaping's arithmetic can
# widen to a few; anything larger is a real difference.
"$root/cross/windows/compare-renders.py" --max-ulp 16 linux.wav windows.wav
