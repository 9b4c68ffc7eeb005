#!/usr/bin/env bash
# Runs a Windows program under Wine on the current X display, in a prefix whose
# Wine server starts here and is ended afterwards: the server's desktop keeps the
# display of the program that started it, so a server left running from elsewhere
# (no display, another Xvfb) would not draw on this one.
#   cross/windows/wine-on-display.sh WINEPREFIX PROGRAM.exe ARGS...
set -uo pipefail
prefix=$1
stop() { WINEPREFIX=$prefix wineserver -k 2>/dev/null || true; }
stop
"$(dirname "$0")/wine-run.sh" "$@"
status=$?
stop
exit $status
