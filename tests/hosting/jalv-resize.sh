#!/usr/bin/env bash
# Corvane Studio's LV2 editor in jalv.gtk3 under a window manager, resized as a
# person resizes a window (Alt and the right button dragged, openbox's binding,
# through xdotool's pointer): the editor fills the room jalv gives it, stops at its
# smallest size, and draws at each size.
# Runs on the current display, which must have no window manager of its own.
# Usage: jalv-resize.sh BUNDLE URI
set -uo pipefail
[ -z "${CORVANE_TRACE:-}" ] || set -x
bundle=$(realpath "$1") uri=$2
here=$(dirname "$(realpath "$0")")
header="$here/../../plugins/corvane-studio/StudioEditor.h"
. "$here/screen-helpers.sh"

# The editor's sizes, from its own header.
editor_size() { sed -nE "s/.*int $1Width = ([0-9]+), $1Height = ([0-9]+);.*/\1x\2/p" "$header"; }
default_size=$(editor_size default) smallest=$(editor_size minimum)
[ -n "$default_size" ] && [ -n "$smallest" ] || { echo "FAIL: no sizes in $header"; exit 1; }

jalv_session resize "$bundle" "$uri" openbox

# The editor's own window, at its first size inside jalv's.
top="" editor=""
for _ in $(seq 1 100); do
  top=$(xdotool search --onlyvisible --name "^Corvane Studio$" 2>/dev/null | head -n 1)
  if [ -n "$top" ]; then
    editor=$(xwininfo -tree -id "$top" | awk -v size=" $default_size+" 'index($0, size) { print $1 }' | tail -n 1)
    [ -n "$editor" ] && break
  fi
  sleep 0.1
done
[ -n "$editor" ] || fail "jalv showed no $default_size editor"
sleep 1

size_of() { xwininfo -id "$1" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'; }
room() { xwininfo -children -id "$editor" | awk '/Parent window id:/ { print $4 }'; }
corner() { xwininfo -id "$editor" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x + w, y + h }'; }

# Alt and the right button dragged from inside the window near its lower right
# corner, by DX and DY pixels, in steps.
resize_by() {
  local x y step
  read -r x y <<<"$(corner)"
  x=$((x - 40)) y=$((y - 40))
  xdotool mousemove "$x" "$y"
  xdotool keydown alt
  xdotool mousedown 3
  for step in 1 2 3 4 5 6 7 8; do xdotool mousemove $((x + $1 * step / 8)) $((y + $2 * step / 8)); sleep 0.05; done
  xdotool mouseup 3
  xdotool keyup alt
}

# Waits up to 5 s for the editor's window to fill its room at a size other than
# BEFORE; prints that size.
settled_size() {
  local size="" room_size=""
  for _ in $(seq 1 50); do
    sleep 0.1
    size=$(size_of "$editor") room_size=$(size_of "$(room)")
    [ "$size" != "$1" ] && [ "$size" = "$room_size" ] && break
  done
  echo "$size"
}

# The editor's drawing, not the black of an empty window, just inside the corner.
drawn() {
  local w h mean
  IFS=x read -r w h <<<"$(size_of "$editor")"
  for _ in $(seq 1 20); do
    import -window "$editor" "$scratch/editor.png" 2>/dev/null
    mean=$(convert "$scratch/editor.png" -crop "8x8+$((w - 12))+$((h - 12))" -format '%[fx:mean]' info: 2>/dev/null)
    awk -v m="${mean:-0}" 'BEGIN { exit !(m > 0.02) }' && return 0
    sleep 0.25
  done
  return 1
}

resize_by 300 200
grown=$(settled_size "$default_size")
IFS=x read -r w h <<<"$grown"
IFS=x read -r w0 h0 <<<"$default_size"
[ "$w" -ge $((w0 + 150)) ] && [ "$h" -ge $((h0 + 100)) ] || fail "dragged 300 x 200 larger, the editor is $grown in a room of $(size_of "$(room)")"
drawn || fail "the editor grown to $grown is not drawn to its corner"

resize_by -900 -700
shrunk=$(settled_size "$grown")
[ "$shrunk" = "$smallest" ] || fail "dragged smaller than it can be, the editor is $shrunk, not $smallest"
drawn || fail "the editor at $shrunk is not drawn to its corner"

echo "PASS: jalv's window resized by the pointer: the editor grew to $grown and stopped at $shrunk, drawn at each"
