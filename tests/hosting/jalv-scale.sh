#!/usr/bin/env bash
# The LV2 editor in jalv.gtk3 on a desktop scaled by 2 (GDK_SCALE=2): jalv names no
# ui:scaleFactor, makes room for the editor at twice the size it is told, and the
# editor must fill that room, 1600 x 800 pixels, drawn from the skin pixel for
# pixel. The skin's regions without controls (the picture on the left, the title
# band) are compared with the screen.
# Runs on the current display, which must be larger than 1600 x 900.
# Usage: jalv-scale.sh BUNDLE URI SKIN_PNG
set -uo pipefail
[ -z "${CORVANE_TRACE:-}" ] || set -x
bundle=$(realpath "$1") uri=$2 skin=$(realpath "$3")
. "$(dirname "$0")/screen-helpers.sh"

export GDK_SCALE=2
jalv_session scale "$bundle" "$uri"

# The editor's window and the room jalv made for it: the window at 1600 x 800 and
# its parent (jalv's) at the same size.
editor="" room=""
for _ in $(seq 1 100); do
  top=$(xdotool search --onlyvisible --name "^Corvane$" 2>/dev/null | head -n 1)
  if [ -n "$top" ]; then
    # The innermost such window, with the window above it.
    read -r room editor < <(xwininfo -tree -id "$top" | awk '
      / [0-9]+x[0-9]+\+/ { depth = match($0, /[^ ]/); id[depth] = $1
        if ($0 ~ / 1600x800\+0\+0 /) for (p = depth - 1; p > 0; --p) if (p in id) { found = id[p] " " $1; break } }
      END { if (found != "") print found }
    ')
    [ -n "$editor" ] && break
  fi
  sleep 0.1
done
[ -n "$top" ] || fail "jalv showed no window"
[ -n "$editor" ] || fail "no 1600x800 editor window in jalv's: $(xwininfo -tree -id "$top" 2>/dev/null | grep -E '[0-9]+x[0-9]+' | head -n 8)"
room_size=$(xwininfo -id "$room" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
[ "$room_size" = "1600x800" ] || fail "jalv made room of $room_size for the editor, not 1600x800"

capture() { import -window "$editor" "$scratch/editor.png" 2>/dev/null; }
differing=$(differs_from_skin capture "$scratch/editor.png" "$skin" "$scratch")
[ -z "$differing" ] || fail "the editor differs from the skin in$differing"
echo "PASS: jalv.gtk3 at GDK_SCALE=2 shows the editor at 1600x800, the skin pixel for pixel"
