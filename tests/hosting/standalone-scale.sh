#!/usr/bin/env bash
# The Standalone app on a desktop scaled by 2 (GDK_SCALE=2 on Linux; the Windows
# app under Wine in a prefix set to 192 dpi): its window is the editor's 1600
# pixels wide (and a border), and the editor, at the bottom of it, shows the skin
# pixel for pixel in the regions without controls (the picture on the left, the
# title band). Runs on the current display, which must be larger than 1600 x 1000.
# Usage: standalone-scale.sh WINDOW_NAME SKIN_PNG APP [ARGUMENTS...]
set -uo pipefail
name=$1 skin=$(realpath "$2")
shift 2
. "$(dirname "$0")/screen-helpers.sh"

work=$(mktemp -d)
pid=""
finish() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
fail() { fail_showing "$work/app.log" "app output" "$*"; }

export HOME="$work" GDK_SCALE=2 # the app writes its settings file under HOME
"$@" >"$work/app.log" 2>&1 &
pid=$!

window=$(wait_for_window "$name" "$pid" 150) || fail "no window named $name appeared (or the app exited first)"

read -r width height < <(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
# The editor fills the window but for its border, the same on every side.
border=$(((width - 1600) / 2))
[ "$border" -ge 0 ] && [ "$border" -le 4 ] || fail "the window is $width pixels wide, not the editor's 1600 and a border"

capture() {
  import -window "$window" "$work/window.png" 2>/dev/null
  convert "$work/window.png" -crop "1600x800+$border+$((height - 800 - border))" +repage "$work/editor.png"
}
differing=$(differs_from_skin capture "$work/editor.png" "$skin" "$work")
[ -z "$differing" ] || fail "the editor differs from the skin in$differing"
echo "PASS: on a desktop scaled by 2 the app's editor is 1600 wide and shows the skin pixel for pixel"
