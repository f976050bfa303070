#!/usr/bin/env bash
# The test command: installs what is needed, builds, makes the build's own Wine prefix and runs
# every test program through Wine with ctest. Before that the Win32-free part, built natively
# under the sanitizers, runs its tests and fuzz targets (scripts/test-native.sh, build/native).
# Extra arguments go to both ctest runs (e.g. -R fxp).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Wine maps a page of its own at a fixed address in every new process (the shared user data); with
# the kernel's address-space randomization something else now and then sits there already, and the
# program fails at its start ("failed to map the shared user data: c0000018"), at random. The run
# turns the randomization off for itself and all it starts, where the system allows it.
if [ -z "${ZEPH_FIXED_LAYOUT:-}" ] && setarch "$(uname -m)" -R true 2>/dev/null; then
  export ZEPH_FIXED_LAYOUT=1
  exec setarch "$(uname -m)" -R bash "${BASH_SOURCE[0]}" "$@"
fi
export BUILD_DIR=${BUILD_DIR:-$root/build}
# A failing step names itself, so a run that stops between two tools says where.
trap 'echo "error: the test command stopped at: $BASH_COMMAND (exit $?)" >&2' ERR
step() { echo "== $*"; }
step "installing what the build and the tests need"
"$root/scripts/install-deps.sh"
step "native build and tests under the sanitizers"
"$root/scripts/test-native.sh" "$@"
step "Windows build"
"$root/scripts/build.sh"

export ZEPH_WINEPREFIX=$BUILD_DIR/wineprefix
step "Wine prefixes"
"$root/scripts/make-prefix.sh" "$ZEPH_WINEPREFIX"
# One warm wineserver per prefix for the whole run keeps the start-up of each test program small.
# The prefix's services and its desktop process are started here, detached from ctest's output
# pipes: started by the first test, they would inherit that test's pipes and keep ctest waiting
# for it as long as they live. hold_desktop keeps the desktop open until the server ends. What
# the server and the desktop process say (Wine's errors, a crash) goes to <prefix>.server.log and
# <prefix>.desktop.log, shown when the tests fail.
warm() {
  WINEPREFIX=$1 wineserver -p >"$1.server.log" 2>&1 </dev/null || true
  WINEPREFIX=$1 WINEDEBUG=-all wine wineboot >/dev/null 2>&1 </dev/null || true
  WINEPREFIX=$1 WINEDEBUG=-all,err+all wine "$BUILD_DIR/bin/hold_desktop.exe" >/dev/null 2>"$1.desktop.log" </dev/null &
}
prefix_logs() {
  local log
  for log in "$1.server.log" "$1.desktop.log"; do
    [ -s "$log" ] || continue
    echo "== what the $(basename "$log" .log | sed 's/.*\.//') process of $(basename "$1") said (the last 40 lines of $log)"
    tail -n 40 "$log"
  done
}
# The process id of a prefix's running wineserver (its working folder is the server folder named
# after the prefix's device and inode), or nothing.
server_pid() {
  local want p
  want=$(printf 'server-%x-%x' "$(stat -c %d "$1")" "$(stat -c %i "$1")")
  for p in /proc/[0-9]*; do
    case "$(cat "$p/comm" 2>/dev/null)" in wineserver*) ;; *) continue ;; esac
    case "$(readlink "$p/cwd" 2>/dev/null)" in */"$want") echo "${p#/proc/}"; return 0 ;; esac
  done
}
# The warm server must live through the run: when it ends, the programs of its prefix running
# then fail, hang or end early as if they had passed, so the run fails, saying why.
check_server() {
  [ -n "$2" ] && [ ! -d "/proc/$2" ] || return 0
  echo "error: the wineserver of $(basename "$1") (process $2) ended during the test run; the" \
    "programs of that prefix running at that moment failed, hung or ended early with it"
  return 1
}
stop() { WINEPREFIX=$1 wineserver -k >/dev/null 2>&1 || true; }
trap 'stop "$ZEPH_WINEPREFIX"; stop "$ZEPH_WINEPREFIX-x11"' EXIT
"$root/scripts/make-prefix.sh" "$ZEPH_WINEPREFIX-x11"
warm "$ZEPH_WINEPREFIX"
ZEPH_SERVER_PID=$(server_pid "$ZEPH_WINEPREFIX")
export ZEPH_SERVER_PID
export -f warm prefix_logs server_pid check_server

cd "$BUILD_DIR"
step "tests in Wine"
# Tests that need a real display use the X11 prefix under a private Xvfb server.
"$root/scripts/with-display.sh" -s 1280x1024x24 bash -c '
  warm "$ZEPH_WINEPREFIX-x11"
  x11_server=$(server_pid "$ZEPH_WINEPREFIX-x11")
  ctest --output-on-failure -j "$(nproc)" --timeout 600 "$@"
  rc=$?
  check_server "$ZEPH_WINEPREFIX" "$ZEPH_SERVER_PID" || rc=1
  check_server "$ZEPH_WINEPREFIX-x11" "$x11_server" || rc=1
  WINEPREFIX=$ZEPH_WINEPREFIX-x11 wineserver -k >/dev/null 2>&1 || true
  if [ $rc != 0 ]; then prefix_logs "$ZEPH_WINEPREFIX"; prefix_logs "$ZEPH_WINEPREFIX-x11"; fi
  exit $rc' ctest-run "$@"
