#!/usr/bin/env bash
# Runs a command under a private Xvfb server and returns its exit status. The server picks a free
# display number itself (-displayfd) and says when it accepts connections, so runs side by side,
# or beside other users' servers on a shared /tmp, never race for one display. A server that fails
# to start is tried again twice; then the script fails with the server's own words.
#   with-display.sh [-s WIDTHxHEIGHTxDEPTH] COMMAND [ARG...]
set -euo pipefail
screen=1280x1024x24
if [ "${1:-}" = -s ]; then
  screen=${2:?usage: with-display.sh [-s WIDTHxHEIGHTxDEPTH] COMMAND [ARG...]}
  shift 2
fi
[ $# -gt 0 ] || { echo "usage: with-display.sh [-s WIDTHxHEIGHTxDEPTH] COMMAND [ARG...]" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "error: Xvfb is not installed (scripts/install-deps.sh installs it)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/zeph-display.XXXXXX")
server=
finish() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap finish EXIT

# Starts the server; on success sets `server` and exports DISPLAY.
start_server() {
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$work/display" 2>"$work/server.log" </dev/null &
  server=$!
  local tries=0
  while [ $tries -lt 300 ]; do
    if grep -q '^[0-9][0-9]*$' "$work/display" 2>/dev/null; then
      export DISPLAY=:$(head -n 1 "$work/display")
      return 0
    fi
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
    tries=$((tries + 1))
  done
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  server=
  return 1
}

for attempt in 1 2 3; do
  start_server && break
  echo "Xvfb did not start (attempt $attempt of 3):" >&2
  sed 's/^/  /' "$work/server.log" >&2
  if [ $attempt = 3 ]; then
    echo "error: no private X display could be started for the tests that need one" >&2
    exit 1
  fi
  sleep 1
done

# The command's status is the script's; the trap stops the server after it.
set +e
"$@"
status=$?
set -e
exit $status
