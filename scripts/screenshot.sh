#!/usr/bin/env bash
# Opens the Standalone app on the current X display, waits until its window is
# up and painted, saves a PNG of that window and closes the app again.
#   scripts/screenshot.sh APP OUT.png      (run it under xvfb-run)
set -euo pipefail

app=$1
out=$2
mkdir -p "$(dirname "$out")"

# Keep the app's settings out of the user's home, and start with none.
settings=$(mktemp -d)
trap 'rm -rf "$settings"' EXIT

HOME="$settings" "$app" >"$settings/app.log" 2>&1 &
pid=$!
cleanup() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -rf "$settings"
}
trap cleanup EXIT

window=""
for _ in $(seq 1 100); do
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "screenshot: $app exited early:" >&2
    cat "$settings/app.log" >&2
    exit 1
  fi
  window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "screenshot: no window from $app after 10 s" >&2
  exit 1
fi

# The first paint follows the window's mapping; give it a moment.
sleep 1.5
import -window "$window" "$out"
echo "screenshot: saved $out ($(identify -format '%wx%h' "$out"))"
