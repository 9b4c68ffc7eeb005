#!/usr/bin/env bash
# The LV2 editor in jalv.gtk3 under a window manager, worked with real pointer and
# key input (xdotool): a value typed into IN or OUT must arrive after each kind of
# edit (each knob dragged, a knob double-clicked, a value typed into a knob's box,
# arrow keys on a knob), as it does on a freshly opened window. The values are read
# back from the ports jalv saves into a state folder (its File > Save).
# Runs on the current display, which must have no window manager of its own.
# Usage: jalv-typing.sh BUNDLE URI
set -uo pipefail
[ -z "${CORVANE_TRACE:-}" ] || set -x
bundle=$(realpath "$1") uri=$2
here=$(dirname "$(realpath "$0")")
layout="$here/../../plugins/corvane/EditorLayout.h"
. "$here/screen-helpers.sh"

# Positions from the editor's own layout: "x y" of a box's or a disc's centre.
box_centre() { sed -nE "s/.*Box $1\{ ([0-9]+), ([0-9]+), ([0-9]+), ([0-9]+) \}.*/\1 \2 \3 \4/p" "$layout" | awk '{ print $1 + int($3 / 2), $2 + int($4 / 2) }'; }
disc_centre() { sed -nE "s/.*Knob $1\{ \{[^}]*\}, \{ ([0-9.]+)f, ([0-9.]+)f.*/\1 \2/p" "$layout" | awk '{ printf "%d %d\n", $1, $2 }'; }
value_box() { sed -nE "s/.*Knob $1\{ \{ ([0-9]+), ([0-9]+), ([0-9]+), .*/\1 \2 \3/p" "$layout" | awk '{ print $1 + int($3 / 2), $2 + 10 }'; }

# jalv's dialog in English whatever the user's language, for its window title and
# the Save button's Alt+S.
jalv_session typing "$bundle" "$uri" openbox

# The editor's own window: the 800 x 400 one inside jalv's.
editor=""
for _ in $(seq 1 100); do
  top=$(xdotool search --onlyvisible --name "^Corvane$" 2>/dev/null | head -n 1)
  if [ -n "$top" ]; then
    editor=$(xwininfo -tree -id "$top" | awk '/ 800x400\+/ { print $1 }' | tail -n 1)
    [ -n "$editor" ] && break
  fi
  sleep 0.1
done
[ -n "$editor" ] || fail "jalv showed no editor"
sleep 1
origin_x=$(xwininfo -id "$editor" | awk '/Absolute upper-left X/ { print $4 }')
origin_y=$(xwininfo -id "$editor" | awk '/Absolute upper-left Y/ { print $4 }')

at() { xdotool mousemove $((origin_x + $1)) $((origin_y + $2)); }
click() { at "$1" "$2"; xdotool click 1; sleep 0.3; }
drag() {
  at "$1" "$2"
  xdotool mousedown 1
  for step in 1 2 3 4; do at "$1" $(($2 - $3 * step / 4)); sleep 0.05; done
  xdotool mouseup 1
  sleep 0.3
}
type_into() { click $1; xdotool type --delay 40 -- "$2"; xdotool key Return; sleep 0.3; }

# The ports' values, as jalv saves them: "symbol value" lines.
ports() {
  local folder
  folder=$(mktemp -u "$scratch/state-XXXXXX")
  xdotool search --onlyvisible --name "^Corvane$" windowactivate 2>/dev/null; sleep 0.2
  xdotool key ctrl+s
  local dialog=""
  for _ in $(seq 1 50); do
    dialog=$(xdotool search --onlyvisible --name "^Save State$" 2>/dev/null | head -n 1)
    [ -n "$dialog" ] && break
    sleep 0.1
  done
  [ -n "$dialog" ] || fail "jalv's save dialog did not open"
  sleep 0.3
  xdotool type --delay 10 "$folder"
  sleep 0.2
  xdotool key alt+s
  for _ in $(seq 1 50); do [ -s "$folder/state.ttl" ] && break; sleep 0.1; done
  [ -s "$folder/state.ttl" ] || fail "jalv saved no state into $folder"
  awk '/lv2:symbol/ { gsub(/[";]/, "", $2); symbol = $2 } /pset:value/ { print symbol, $2 }' "$folder/state.ttl"
}

expect_port() {
  local actual
  actual=$(ports | awk -v s="$1" '$1 == s { print $2 }')
  awk -v a="$actual" -v e="$2" 'BEGIN { exit !(a != "" && a + 0 == e + 0) }' ||
    { echo "FAIL: after $3, $1 is ${actual:-missing} instead of $2"; failures=$((failures + 1)); }
}

failures=0
read -r in_x in_y <<<"$(box_centre inputBox)"
read -r out_x out_y <<<"$(box_centre outputBox)"

# Fresh, as the one case that worked before.
type_into "$in_x $in_y" -3
expect_port input -3 "a freshly opened window"

values=(4.5 -7.25 2 -1.5 9 -11)
n=0
for knob in punchKnob speedKnob releaseKnob; do
  read -r kx ky <<<"$(disc_centre $knob)"
  for box in input output; do
    drag "$kx" "$ky" $((n % 2 == 0 ? 30 : -20))
    if [ $box = input ]; then type_into "$in_x $in_y" "${values[n]}"; else type_into "$out_x $out_y" "${values[n]}"; fi
    expect_port $box "${values[n]}" "dragging $knob"
    n=$((n + 1))
  done
done

read -r rx ry <<<"$(disc_centre releaseKnob)"
at "$rx" "$ry"; xdotool click --repeat 2 --delay 80 1; sleep 0.3
type_into "$out_x $out_y" 6
expect_port output 6 "a double-click on releaseKnob"

read -r vx vy <<<"$(value_box speedKnob)"
type_into "$vx $vy" 42
type_into "$in_x $in_y" -2.5
expect_port input -2.5 "a value typed into speedKnob's box"

read -r px py <<<"$(disc_centre punchKnob)"
click "$px" "$py"
xdotool key Up Up; sleep 0.3
type_into "$out_x $out_y" 1.25
expect_port output 1.25 "arrow keys on punchKnob"

[ "$failures" -eq 0 ] || exit 1
echo "PASS: typed values arrived after $n drags and three other kinds of edit"
