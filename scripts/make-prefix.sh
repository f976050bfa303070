#!/usr/bin/env bash
# Creates a Wine prefix for tests and the main job: 64-bit, no Mono or Gecko, no audio driver,
# the null graphics driver unless the prefix name ends in -x11. Idempotent and safe to call from
# several processes at once.
set -euo pipefail
prefix=${1:?usage: make-prefix.sh PREFIX}
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
if [ ! -f "$prefix/.zeph-ready" ]; then
  export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  wineboot -i >/dev/null 2>&1 || true
  graphics=null
  case "$prefix" in *-x11) graphics=x11 ;; esac
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d "$graphics" /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d "" /f >/dev/null 2>&1
  wineserver -w
  touch "$prefix/.zeph-ready"
fi
