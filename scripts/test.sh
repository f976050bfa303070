#!/usr/bin/env bash
# The test command: installs what is needed, builds, makes the build's own Wine prefix and runs
# every test program through Wine with ctest. Before that the Win32-free part, built natively
# under the sanitizers, runs its tests and fuzz targets (scripts/test-native.sh, build/native).
# Extra arguments go to both ctest runs (e.g. -R fxp).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/fixed-layout.sh"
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
# Core dumps are on for the server alone: a crash of it leaves its core for a debugger (kept as
# <prefix>.server-core).
warm() {
  (ulimit -c unlimited 2>/dev/null; WINEPREFIX=$1 wineserver -p >"$1.server.log" 2>&1 </dev/null) || true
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
# then fail, hang or end early as if they had passed. check_server says so, with the core the
# server left and its stack where gdb is there to read it. Arguments: the prefix, and the server's
# process id, folder and program as they were at the start.
check_server() {
  [ -n "$2" ] && [ ! -d "/proc/$2" ] || return 0
  echo "error: the wineserver of $(basename "$1") (process $2) ended during the test run; the" \
    "programs of that prefix running at that moment failed, hung or ended early with it"
  local core
  core=$(ls -t "$3"/core* 2>/dev/null | head -n 1)
  if [ -n "$core" ]; then
    mv -f "$core" "$1.server-core"
    echo "  it crashed; its core is $1.server-core"
    if command -v gdb >/dev/null; then
      gdb -batch -ex bt "$4" "$1.server-core" 2>/dev/null | grep '^#' | awk '!seen[$0]++' | head -n 20 |
        sed 's/^/  /'
    fi
  fi
  return 1
}
# Every process below $1 but the subtree of $2, deepest first.
descendants() {
  local child
  for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do
    [ "$child" = "${2:-}" ] && continue
    descendants "$child" "${2:-}"
    echo "$child"
  done
}
# The programs of a prefix: those whose environment names it.
prefix_processes() {
  local p vars var
  for p in /proc/[0-9]*; do
    mapfile -d '' vars 2>/dev/null <"$p/environ" || continue
    for var in "${vars[@]}"; do
      [ "$var" = "WINEPREFIX=$1" ] && echo "${p#/proc/}" && break
    done
  done
}
# Stops the tests as soon as one of the warm servers has ended: the run has failed, and the
# programs stuck on the lost server would only wait for their timeouts. Arguments: the shell that
# runs the tests, then a prefix and its server's process id, twice.
watch_servers() {
  local round=$1 me=$BASHPID i j
  shift
  while sleep 1; do
    for ((i = 1; i < $#; i += 2)); do
      j=$((i + 1))
      [ -z "${!j}" ] || [ -d "/proc/${!j}" ] && continue
      echo "== $(date +%T): the wineserver of $(basename "${!i}") (process ${!j}) has ended; the tests stop"
      # shellcheck disable=SC2046
      kill -KILL $(descendants "$round" "$me") 2>/dev/null
      # shellcheck disable=SC2046
      kill -KILL $(prefix_processes "${!i}") 2>/dev/null
      return 0
    done
  done
}
stop() { WINEPREFIX=$1 wineserver -k >/dev/null 2>&1 || true; }
trap 'stop "$ZEPH_WINEPREFIX"; stop "$ZEPH_WINEPREFIX-x11"' EXIT
"$root/scripts/make-prefix.sh" "$ZEPH_WINEPREFIX-x11"
export -f warm prefix_logs server_pid check_server descendants prefix_processes watch_servers stop

cd "$BUILD_DIR"
step "tests in Wine"
# Tests that need a real display use the X11 prefix under a private Xvfb server.
"$root/scripts/with-display.sh" -s 1280x1024x24 bash -c '
  main=$ZEPH_WINEPREFIX x11=$ZEPH_WINEPREFIX-x11
  warm "$main"
  warm "$x11"
  m=$(server_pid "$main") x=$(server_pid "$x11")
  servers=("$m" "$(readlink "/proc/$m/cwd" 2>/dev/null)" "$(readlink "/proc/$m/exe" 2>/dev/null)"
    "$x" "$(readlink "/proc/$x/cwd" 2>/dev/null)" "$(readlink "/proc/$x/exe" 2>/dev/null)")
  watch_servers $$ "$main" "$m" "$x11" "$x" &
  watcher=$!
  ctest --output-on-failure -j "${ZEPH_JOBS:-$(nproc)}" --timeout 600 "$@"
  rc=$?
  kill "$watcher" 2>/dev/null
  wait "$watcher"
  check_server "$main" "${servers[@]:0:3}" || rc=1
  check_server "$x11" "${servers[@]:3:3}" || rc=1
  stop "$x11"
  if [ $rc != 0 ]; then prefix_logs "$main"; prefix_logs "$x11"; fi
  exit $rc' ctest-run "$@"
