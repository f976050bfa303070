#!/usr/bin/env bash
# The scripts' package installation waits for another package manager's lock: one line while it
# waits, a clear failure when the time is up, and on as soon as the lock is let go.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
. "$root/scripts/apt.sh"
work=$(mktemp -d)
trap 'kill "$holder" 2>/dev/null || true; rm -rf "$work"' EXIT
export ZEPH_APT_LOCKS="$work/free $work/lock-frontend"
touch "$work/free" "$work/lock-frontend"
fail() { echo "FAIL: $*"; exit 1; }

# case nobody holds a lock
[ -z "$(zeph_apt_lock_holder)" ] || fail "a free lock is reported as held"
ZEPH_APT_LOCK_WAIT=1 zeph_apt_wait_for_lock >/dev/null 2>"$work/err" || fail "free lock: $(cat "$work/err")"
[ ! -s "$work/err" ] || fail "free lock: said $(cat "$work/err")"

# A holder as dpkg takes it (an fcntl lock), kept until it is killed.
python3 -c 'import fcntl, sys, time
f = open(sys.argv[1], "w"); fcntl.lockf(f, fcntl.LOCK_EX); open(sys.argv[2], "w").close(); time.sleep(3600)' \
  "$work/lock-frontend" "$work/taken" &
holder=$!
while [ ! -f "$work/taken" ]; do sleep 0.1; done

# case held for longer than the wait: one waiting line, then a failure naming lock and process
[ "$(zeph_apt_lock_holder)" = "$holder $work/lock-frontend" ] || fail "holder not found: $(zeph_apt_lock_holder)"
if ZEPH_APT_LOCK_WAIT=1 zeph_apt_wait_for_lock >/dev/null 2>"$work/err"; then fail "held lock: no failure"; fi
[ "$(grep -c 'waiting up to 1 s' "$work/err")" = 1 ] || fail "held lock: no single waiting line: $(cat "$work/err")"
grep -q "^error: .*$work/lock-frontend.*process $holder" "$work/err" || fail "held lock: unclear failure: $(cat "$work/err")"

# case let go while waiting: goes on with the time left for apt itself
ZEPH_APT_LOCK_WAIT=600 zeph_apt_wait_for_lock >"$work/left" 2>"$work/err" &
waiter=$!
while ! grep -q waiting "$work/err"; do sleep 0.1; done
kill "$holder"
wait "$waiter" || fail "released lock: $(cat "$work/err")"
left=$(cat "$work/left")
[ "$left" -gt 0 ] && [ "$left" -le 600 ] || fail "released lock: $left s left"
echo "apt lock wait: all cases pass"
