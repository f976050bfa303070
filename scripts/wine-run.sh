#!/usr/bin/env bash
# Runs a Windows program in the build's own Wine prefix (never the user's), creating the prefix
# on first use. Called by ctest as the cross-compiling emulator and by the scripts.
#   ZEPH_WINEPREFIX  prefix folder (default: <build>/wineprefix, found from the working folder)
#   ZEPH_WINE_X11=1  run with the X11 driver (needs DISPLAY, e.g. under xvfb-run) instead of
#                    the null graphics driver.
#   ZEPH_WINE_STATUS=1  say a failing program's exit status on stderr (set for the test programs).
#   ZEPH_HANG_REPORT_S=N  with ZEPH_WINE_STATUS: a program still running after N seconds has the
#                    prefix's process list and the stacks of every process of its name printed on
#                    stderr, once (set for the test programs, some time before their ctest timeout).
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

# A test program keeps Wine's error channel: what Wine says when such a program fails is shown with
# its output.
if [ "${ZEPH_WINE_STATUS:-0}" = 1 ]; then export WINEDEBUG=${WINEDEBUG:--all,err+all}; fi
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
if [ "${ZEPH_WINE_STATUS:-0}" != 1 ]; then exec wine "$@"; fi
# For the test command: a program that fails says with what status, also when it printed nothing
# (its output still in its buffers). Signals to this script reach the program.
wine "$@" <&0 &
pid=$!
watcher=
if [ -n "${ZEPH_HANG_REPORT_S:-}" ]; then
  # Second by second, the sleeps on /dev/null: ctest waits for every holder of a test's pipes, and
  # one left behind by the watcher's end must not hold them.
  (
    for ((t = 0; t < ZEPH_HANG_REPORT_S; t++)); do
      sleep 1 >/dev/null 2>&1 </dev/null
      kill -0 "$pid" 2>/dev/null || exit 0
    done
    name=$(basename "$1")
    echo "wine-run.sh: $name still runs after $ZEPH_HANG_REPORT_S s; the stacks of every $name:" >&2
    # One debugger at a time in a prefix: two attaching to the same processes disturb them.
    exec 7>"$WINEPREFIX.debugger.lock"
    flock -w 20 7 || exit 0
    # The process list first: a program missing from it has lost its wineserver.
    printf 'info process\nbt all\nquit\n' | timeout 45 winedbg 2>&1 |
      awk -v name="$name" '/^Backtracing for thread/ { listed = 1; show = index(tolower($0), tolower(name)) > 0 }
        !listed || show { print; fflush() }' >&2
  ) &
  watcher=$!
fi
trap 'kill -TERM "$pid" 2>/dev/null; [ -z "$watcher" ] || kill "$watcher" 2>/dev/null' TERM INT HUP
set +e
wait "$pid"
status=$?
while kill -0 "$pid" 2>/dev/null; do wait "$pid"; status=$?; done
if [ -n "$watcher" ]; then
  kill "$watcher" 2>/dev/null
  wait "$watcher" 2>/dev/null
fi
[ "$status" = 0 ] || echo "wine-run.sh: $(basename "$1") ended with status $status" >&2
exit "$status"
