#!/usr/bin/env bash
# Creates a Wine prefix for tests and the main job: 64-bit, no Mono or Gecko, no audio driver,
# the null graphics driver unless the prefix name ends in -x11, and no debugger for a crashed
# program: it ends at once with its exception code as exit status (Wine says where it faulted),
# where Wine's crash dialog would wait unseen for a click and hang the run. Idempotent and safe
# to call from several processes at once.
set -euo pipefail
prefix=${1:?usage: make-prefix.sh PREFIX}
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
if [ ! -f "$prefix/.zeph-ready" ]; then
  export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  graphics=null
  case "$prefix" in *-x11) graphics=x11 ;; esac
  log=$prefix.log
  # wineboot may come back before the prefix is complete on a slow machine: the settings are
  # written after it, and a failed attempt is made once more from a stopped server.
  configure() {
    wineboot -i </dev/null || true
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d "$graphics" /f </dev/null &&
      wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d "" /f </dev/null &&
      wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d "" /f </dev/null &&
      wineserver -w
  }
  if ! configure >"$log" 2>&1; then
    wineserver -k >/dev/null 2>&1 || true
    if ! configure >>"$log" 2>&1; then
      echo "error: could not make the Wine prefix $prefix; what Wine said:" >&2
      tail -n 40 "$log" | sed 's/^/  /' >&2
      df -h "$(dirname "$prefix")" | sed 's/^/  /' >&2
      exit 1
    fi
  fi
  touch "$prefix/.zeph-ready"
fi
