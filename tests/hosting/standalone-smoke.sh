#!/usr/bin/env bash
# Starts the Standalone app on the current display, waits for its window, closes
# that window as a window manager's close button would, and expects the app to
# exit cleanly. A machine without sound cards may make the app warn; that is fine.
# Usage: standalone-smoke.sh <app> <X11 session helper> <window name>
set -u
app=$1 session=$2 name=$3
. "$(dirname "$0")/screen-helpers.sh"

work=$(mktemp -d)
pid="" holder=""

finish() {
  [ -n "$holder" ] && kill "$holder" 2>/dev/null
  rm -rf "$work"
}

fail() {
  echo "FAIL: $*"
  echo "--- app output:"
  cat "$work/app.log" 2>/dev/null
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  finish
  exit 1
}

# The display runs no window manager; the helper provides what the app needs of one.
"$session" hold "$work/ready" &
holder=$!
for _ in $(seq 1 100); do [ -e "$work/ready" ] && break; sleep 0.1; done
[ -e "$work/ready" ] || fail "the X11 session helper did not start"

export HOME="$work" # the app writes its settings file under HOME
"$app" >"$work/app.log" 2>&1 &
pid=$!

window=$(wait_for_window "$name" "$pid" 150) || fail "no visible window named '$name' within 30 s (or the app exited first)"
xwininfo -id "$window" | grep -q "Map State: IsViewable" || fail "window $window is not viewable"
echo "window $window: $(xwininfo -id "$window" | grep -E 'Width|Height' | tr -s ' ' | tr '\n' ' ')"

sleep 1 # let it settle, as a user would
"$session" close "$window" || fail "could not send the close request"

for _ in $(seq 1 100); do
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    status=$?
    [ "$status" -eq 0 ] || fail "exit status $status after closing"
    ! grep -qE "Leaked objects|JUCE Assertion" "$work/app.log" || fail "the framework reported a fault"
    echo "PASS: shown and closed cleanly"
    finish
    exit 0
  fi
  sleep 0.2
done
fail "still running 20 s after its window was asked to close"
