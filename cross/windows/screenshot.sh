#!/usr/bin/env bash
# The Windows Standalone app under Wine on the current X display (run it under
# xvfb-run): waits for its window, saves it as a PNG and ends the app.
#   cross/windows/screenshot.sh WINDOWS_BUILD_DIR OUT.png
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$(cd "$1" && pwd)
png=$2
mkdir -p "$(dirname "$png")"
define() { sed -n "s/^!define $1 \"\(.*\)\"$/\1/p" "$out/corvane/generated/identity.nsh"; }
product=$(define PRODUCT)
# A prefix of its own: the app's settings and Wine's window state start afresh.
prefix=$out/wine-screenshot
log=$out/screenshot.log

"$root/cross/windows/wine-run.sh" "$prefix" "$out/corvane/plugins/corvane/${product}_artefacts/Release/Standalone/$product.exe" >"$log" 2>&1 &
trap 'WINEPREFIX=$prefix wineserver -k 2>/dev/null || true' EXIT

window=""
for _ in $(seq 1 600); do
  window=$(xdotool search --onlyvisible --name "^${product}\$" 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "screenshot: no window from $product.exe after 60 s" >&2; cat "$log" >&2; exit 1; }

# The first paint follows the window's mapping; give Wine a moment more than Linux.
sleep 3
import -window "$window" "$png"
size=$(identify -format '%wx%h' "$png")
echo "screenshot: saved $png, $size"
