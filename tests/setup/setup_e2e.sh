#!/usr/bin/env bash
# End to end: install the pack with the real setup wizard in a fresh Wine prefix, check what a
# user and a host see, install again over it, remove it with the uninstaller from its uninstall
# entry (silently, then clicked after a second installation), restart the prefix and compare
# files and registry with the state before the first installation.
#   setup_e2e.sh <build folder>
set -euo pipefail
build=$(cd "${1:?usage: setup_e2e.sh BUILD}" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
pack=$build/pack
bin=$build/bin
base=$build/wineprefix-setup-e2e-base
run=$build/wineprefix-setup-e2e
snapshots=$build/setup-e2e-snapshots
ukey='Software\Microsoft\Windows\CurrentVersion\Uninstall\Zeph-Line'
prog='C:\Program Files\pernitode\Zeph-Line'

for f in "$pack/Setup.exe" "$pack/Setup.ini" "$bin/setup_clicker.exe" "$bin/setup_host_check.exe"; do
  [ -f "$f" ] || { echo "missing $f (build the targets pack, setup_clicker and setup_host_check)"; exit 1; }
done

# A fresh copy of a clean base prefix for every run.
"$root/scripts/make-prefix.sh" "$base"
WINEPREFIX=$base wineserver -k >/dev/null 2>&1 || true
WINEPREFIX=$run wineserver -k >/dev/null 2>&1 || true
rm -rf "$run" "$snapshots"
cp -a "$base" "$run"
mkdir -p "$snapshots"
export WINEPREFIX=$run WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

winpath() { printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"; }
fail() { echo "FAIL: $*"; exit 1; }
step() { echo "== $*"; }
# The wine processes' own services must not hold the test runner's output pipes.
quiet() { "$@" >/dev/null 2>&1 </dev/null; }
reg_value() { wine reg query "$1" /v "$2" 2>/dev/null </dev/null | tr -d '\r' | awk -v n="$2" '$1 == n { $1 = ""; $2 = ""; sub(/^  */, ""); print }'; }
snapshot() {
  wineserver -w
  python3 "$here/prefix_snapshot.py" "$run" "$snapshots/$1.txt"
}
# Differences to the first snapshot, less the lines allowed to differ.
compare() {
  local name=$1; shift
  diff "$snapshots/before.txt" "$snapshots/$name.txt" | grep -E '^[<>]' > "$snapshots/$name.diff" || true
  local unexpected
  unexpected=$(grep -v -F -x -f <(printf '%s\n' "$@") "$snapshots/$name.diff" || true)
  if [ -n "$unexpected" ]; then
    echo "$unexpected" | head -40
    fail "$name: the prefix differs from before the installation"
  fi
  echo "$name: same as before the installation$( [ $# -gt 0 ] && printf ' but for %s line(s) kept on purpose' "$(wc -l < "$snapshots/$name.diff")")"
}
install() {
  wine "$bin/setup_clicker.exe" install "$(winpath "$pack/Setup.exe")" "$@" </dev/null | tr -d '\r' | tee "$snapshots/clicker.log"
  [ "${PIPESTATUS[0]}" = 0 ] || fail "installation did not finish successfully"
}
uninstall() {
  wine "$bin/setup_clicker.exe" uninstall-entry "$ukey" "$@" </dev/null | tr -d '\r'
  [ "${PIPESTATUS[0]}" = 0 ] || fail "uninstallation did not finish successfully"
}
check_installed() {
  local dx=$1
  local d="$run/drive_c/Program Files/pernitode/Zeph-Line"
  for f in Regsvr32.exe ZephRem.ini; do [ -f "$d/$f" ] || fail "$f not installed"; done
  [ -f "$run/drive_c/windows/ZephRem.exe" ] || fail "ZephRem.exe not in the Windows folder"
  local plugins
  plugins=$(sed -n '/^\[Register\]/,/^\[/p' "$pack/Setup.ini" | grep '=' | cut -d= -f1 || true)
  for p in $plugins; do
    if [ "$dx" = 1 ]; then [ -f "$d/$p" ] || fail "$p not installed"; else [ ! -f "$d/$p" ] || fail "$p installed without DirectX"; fi
  done
  [ "$(reg_value "HKLM\\$ukey" UninstallString)" = "ZephRem.exe \"$prog\\ZephRem.ini\"" ] || fail "uninstall entry"
  [ "$(reg_value 'HKLM\Software\pernitode\ZephLine' InstDir)" = "$prog" ] || fail "InstDir"
  [ "$(reg_value 'HKLM\Software\Microsoft\Windows\CurrentVersion\SharedDlls' 'C:\windows\ZephRem.exe')" = 0x1 ] ||
    fail "shared-use count of ZephRem.exe is not 1"
  grep -q "^DoDirectX=$dx" "$d/ZephRem.ini" || fail "DoDirectX in the uninstall script"
  wine uninstaller --list </dev/null 2>/dev/null | tr -d '\r' | grep -q 'pernitode Zeph-Line Plug-Ins' ||
    fail "not listed by the system's software panel"
  if [ "$dx" = 1 ]; then
    if [ -z "$plugins" ]; then
      echo "SKIP host check: no plug-in was built in this build folder"
    else
      wine "$bin/setup_host_check.exe" "$prog" "$(winpath "$pack/Setup.ini")" </dev/null | tr -d '\r'
      [ "${PIPESTATUS[0]}" = 0 ] || fail "a host could not create every installed plug-in"
    fi
  fi
}

step "clean prefix"
quiet wine wineboot
snapshot before

step "install (clicked, both components)"
install
check_installed 1

step "install again over the previous installation"
install --expect-previous
check_installed 1

step "uninstall silently from the uninstall entry"
uninstall /s
[ ! -d "$run/drive_c/Program Files/pernitode" ] || fail "program folder left behind"
snapshot after-silent
# A silent run keeps the uninstaller's own file (its count is gone); the shared-use key stays.
compare after-silent '> file: windows/ZephRem.exe' \
  '> reg: [Software\\Microsoft\\Windows\\CurrentVersion\\SharedDlls] HKLM'

step "install (DirectX plug-ins only), uninstall clicked, restart"
install --only-directx
check_installed 1
uninstall
quiet wine wineboot -r
snapshot after-restart
compare after-restart '> reg: [Software\\Microsoft\\Windows\\CurrentVersion\\SharedDlls] HKLM'

wineserver -k >/dev/null 2>&1 || true
rm -rf "$run"
echo "PASS"
