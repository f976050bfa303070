#!/usr/bin/env bash
# Runs a Windows program in the build's own Wine prefix (never the user's), creating the prefix
# on first use. Called by ctest as the cross-compiling emulator and by the scripts.
#   ZEPH_WINEPREFIX  prefix folder (default: <build>/wineprefix, found from the working folder)
#   ZEPH_WINE_X11=1  run with the X11 driver (needs DISPLAY, e.g. under xvfb-run) instead of
#                    the null graphics driver.
#   ZEPH_WINE_STATUS=1  say a failing program's exit status on stderr (set for the test programs).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [ -z "${ZEPH_WINEPREFIX:-}" ]; then
  dir=$PWD
  while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir=$(dirname "$dir"); done
  if [ -f "$dir/CMakeCache.txt" ]; then ZEPH_WINEPREFIX=$dir/wineprefix; else ZEPH_WINEPREFIX=$PWD/wineprefix; fi
fi
if [ "${ZEPH_WINE_X11:-0}" = 1 ]; then ZEPH_WINEPREFIX=${ZEPH_WINEPREFIX}-x11; fi
export WINEPREFIX=$ZEPH_WINEPREFIX
"$here/make-prefix.sh" "$WINEPREFIX"

export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
if [ "${ZEPH_WINE_STATUS:-0}" != 1 ]; then exec wine "$@"; fi
# For the test command: a program that fails says with what status, also when it printed nothing
# (its output still in its buffers). Signals to this script reach the program.
wine "$@" <&0 &
pid=$!
trap 'kill -TERM "$pid" 2>/dev/null' TERM INT HUP
set +e
wait "$pid"
status=$?
while kill -0 "$pid" 2>/dev/null; do wait "$pid"; status=$?; done
[ "$status" = 0 ] || echo "wine-run.sh: $(basename "$1") ended with status $status" >&2
exit "$status"
