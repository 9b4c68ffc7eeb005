#!/usr/bin/env bash
# Runs a Windows program under Wine in a prefix of the build's own, so no user's
# ~/.wine is touched; the test emulator of the cross build.
#   windows/wine-run.sh WINEPREFIX PROGRAM.exe ARGS...
set -euo pipefail
export WINEPREFIX=$1
shift
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer prompts: nothing here needs .NET or a browser.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# The first run creates the prefix; parallel runs wait for it.
if [ ! -f "$WINEPREFIX/.ready" ]; then
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.ready" ]; then
      wineboot -i >/dev/null 2>&1
      wineserver -w
      touch "$WINEPREFIX/.ready"
    fi
  ) 9>"$WINEPREFIX.lock"
fi
# A persistent server spares every run Wine's start-up of its background processes
# (about 3 s); it ends itself a minute after the last run.
wineserver -p60 2>/dev/null || true
exec wine "$@"
