#!/usr/bin/env bash
# End to end: install the pack with the real setup wizard in a fresh Wine prefix, check what a
# user and a host see, install again over it, install a newer build over it (every binary
# replaced) and the older one after that (the newer files kept), remove it with the uninstaller
# from its uninstall entry (silently, then clicked after a second installation), restart the
# prefix and compare files and registry with the state before the first installation. Then the
# cases that must leave nothing behind either: an installation stopped at each copy step, an
# uninstall while a host holds the plug-ins (gone after the restart), a read-only program folder
# with every error answered "go on", too long a program folder, and a licence line far longer
# than any edit control shows at once.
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
# Wine's error channel stays on: what Wine says when a step fails is in the output.
export WINEPREFIX=$run WINEARCH=win64 WINEDEBUG=-all,err+all WINEDLLOVERRIDES="mscoree,mshtml="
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
  wine "$bin/setup_clicker.exe" install "$(winpath "$pack/Setup.exe")" "$@" </dev/null | tr -d '\r' |
    tee "$snapshots/clicker.log" || fail "installation did not finish successfully"
}
# The clicker on `setup` with the expected exit code; its output in $snapshots/clicker.log.
click_setup() {
  local setup=$1 expected=$2; shift 2
  local code=0
  wine "$bin/setup_clicker.exe" install "$(winpath "$setup")" "$@" </dev/null | tr -d '\r' > "$snapshots/clicker.log" || code=$?
  cat "$snapshots/clicker.log"
  [ "$code" = "$expected" ] || fail "setup_clicker $* ended with $code, expected $expected"
}
# Nothing of an uninstall entry, InstDir, uninstaller copy or its count.
check_not_installed() {
  wine reg query "HKLM\\$ukey" </dev/null >/dev/null 2>&1 && fail "uninstall entry written"
  wine reg query 'HKLM\Software\pernitode\ZephLine' </dev/null >/dev/null 2>&1 && fail "InstDir key written"
  [ ! -e "$run/drive_c/windows/ZephRem.exe" ] || fail "uninstaller copied"
  [ -z "$(reg_value 'HKLM\Software\Microsoft\Windows\CurrentVersion\SharedDlls' 'C:\windows\ZephRem.exe')" ] ||
    fail "shared-use count of the uninstaller written"
  if wine uninstaller --list </dev/null 2>/dev/null | tr -d '\r' | grep -q 'pernitode Zeph-Line Plug-Ins'; then
    fail "listed by the system's software panel"
  fi
  return 0
}
uninstall() {
  wine "$bin/setup_clicker.exe" uninstall-entry "$ukey" "$@" </dev/null | tr -d '\r' ||
    fail "uninstallation did not finish successfully"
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
      wine "$bin/setup_host_check.exe" "$prog" "$(winpath "$pack/Setup.ini")" </dev/null | tr -d '\r' ||
        fail "a host could not create every installed plug-in"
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

step "install a newer build over it, then the older one again"
# The newer build: this pack with every binary's version one build higher.
newer=$build/setup-e2e-newer
rm -rf "$newer"
cp -a "$pack" "$newer"
binaries=$(cd "$newer" && ls -- *.exe *.dll)
(cd "$newer" && python3 "$here/pe_version.py" 1 $binaries)
# Every installed binary is the one of the pack given.
installed_from() {
  local from=$1 f target
  for f in $binaries; do
    case "$f" in
      # Wine answers version queries on any file named Regsvr32.exe with its own program's
      # version, so the setup sees equal versions there and keeps the installed copy.
      Setup.exe | Regsvr32.exe) continue ;;
      ZephRem.exe) target="$run/drive_c/windows/$f" ;;
      *) target="$run/drive_c/Program Files/pernitode/Zeph-Line/$f" ;;
    esac
    cmp -s "$from/$f" "$target" || fail "$f is not the one of $(basename "$from")"
  done
}
click_setup "$newer/Setup.exe" 0 --expect-previous
installed_from "$newer"
check_installed 1
click_setup "$pack/Setup.exe" 0 --expect-previous
installed_from "$newer"
check_installed 1
rm -rf "$newer"

step "uninstall silently from the uninstall entry, restart"
uninstall /s
[ ! -d "$run/drive_c/Program Files/pernitode" ] || fail "program folder left behind"
# The uninstaller's own file goes at the next start, after a silent run as after a clicked one.
wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations \
  </dev/null 2>/dev/null | tr -d '\r' | grep -q -F 'ZephRem.exe' || fail "ZephRem.exe not scheduled for deletion"
quiet wine wineboot -r
snapshot after-silent
# The shared-use key stays (Windows has it from the start).
compare after-silent '> reg: [Software\\Microsoft\\Windows\\CurrentVersion\\SharedDlls] HKLM'

step "install (DirectX plug-ins only), uninstall clicked, restart"
install --only-directx
check_installed 1
uninstall
quiet wine wineboot -r
snapshot after-restart
compare after-restart '> reg: [Software\\Microsoft\\Windows\\CurrentVersion\\SharedDlls] HKLM'

step "an installation stopped at each copy step leaves nothing"
# A pack without one of its files: that file's copy fails, the error is answered "stop".
abortpack=$build/setup-e2e-abort
rm -rf "$abortpack"
cp -a "$pack" "$abortpack"
copies=$(awk '/^\[/ { on = /^\[Copy[A-Za-z]*Files\]/; next } on && /=/' "$pack/Setup.ini" | cut -d= -f1)
[ "$(echo "$copies" | wc -w)" -gt 2 ] || fail "no copy steps found in the setup script"
for f in $copies; do
  mv "$abortpack/$f" "$abortpack/$f.away"
  click_setup "$abortpack/Setup.exe" 0 --expect-abort
  grep -q -F "Error while copying file $f" "$snapshots/clicker.log" || fail "the failed copy of $f was not reported"
  check_not_installed
  snapshot after-abort
  compare after-abort '> reg: [Software\\Microsoft\\Windows\\CurrentVersion\\SharedDlls] HKLM'
  mv "$abortpack/$f.away" "$abortpack/$f"
done
rm -rf "$abortpack"

plugins=$(sed -n '/^\[Register\]/,/^\[/p' "$pack/Setup.ini" | grep '=' | cut -d= -f1 || true)
if [ -z "$plugins" ]; then
  echo "SKIP uninstall while in use: no plug-in was built in this build folder"
else
  step "uninstall while a host holds the plug-ins, restart"
  install --only-directx
  check_installed 1
  wine "$bin/setup_host_check.exe" "$prog" "$(winpath "$pack/Setup.ini")" --hold ZephSetupE2eHolder \
    </dev/null > "$snapshots/holder.log" 2>/dev/null &
  holder=$!
  # The holder says when it holds every plug-in; it ends as soon as it fails.
  until grep -q holding "$snapshots/holder.log" 2>/dev/null; do
    kill -0 "$holder" 2>/dev/null || { cat "$snapshots/holder.log"; fail "the holder could not create the plug-ins"; }
    sleep 0.2
  done
  uninstall
  held=$(printf '%s\n' $plugins | head -1)
  [ -f "$run/drive_c/Program Files/pernitode/Zeph-Line/$held" ] ||
    fail "$held was deleted while in use (the holder does not hold it)"
  wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations \
    </dev/null 2>/dev/null | tr -d '\r' | grep -q -F "$held" || fail "$held not scheduled for deletion at restart"
  quiet wine "$bin/setup_host_check.exe" --release ZephSetupE2eHolder || fail "holder not released"
  wait "$holder" || fail "the holder failed"
  quiet wine wineboot -r
  snapshot after-in-use
  compare after-in-use '> reg: [Software\\Microsoft\\Windows\\CurrentVersion\\SharedDlls] HKLM'
fi

step "install into a read-only folder, every error answered \"go on\""
ro="$run/drive_c/ReadOnly"
mkdir "$ro"
chmod a-w "$ro"
if touch "$ro/probe" 2>/dev/null; then
  # Permissions do not bind this user (root): a folder of the kernel's that nobody may write.
  rm -f "$ro/probe"
  rmdir "$ro"
  ln -s /sys/kernel "$ro"
fi
if touch "$ro/probe" 2>/dev/null; then
  rm -f "$ro/probe"
  echo "SKIP read-only folder: no folder here refuses this user's writes"
else
  click_setup "$pack/Setup.exe" 0 --folder 'C:\ReadOnly' --expect-failure
  grep -q 'Error while writing the uninstall-information' "$snapshots/clicker.log" ||
    fail "the failed uninstall script was not reported"
  check_not_installed
  snapshot after-read-only
  compare after-read-only '> reg: [Software\\Microsoft\\Windows\\CurrentVersion\\SharedDlls] HKLM' \
    '> file: ReadOnly'
fi
chmod u+w "$ro" 2>/dev/null || true
rm -rf "$ro"

step "a program folder longer than the system's path limit"
long='C:\Program Files'
while [ ${#long} -lt 250 ]; do long="$long\\$(printf 'x%.0s' $(seq 1 30))"; done
click_setup "$pack/Setup.exe" 4 --folder "$long" --expect-refused
grep -q 'MESSAGEBOX: .*too long.*at most [0-9]* characters' "$snapshots/clicker.log" || fail "no message naming the limit"
[ "$(grep -c "MESSAGEBOX: Error" "$snapshots/clicker.log")" = 1 ] || fail "more than one message for the long folder"
check_not_installed

step "a licence line of 320,000 characters"
longpack=$build/setup-e2e-long-licence
rm -rf "$longpack"
cp -a "$pack" "$longpack"
python3 - "$longpack/Setup.ini" <<'PY'
import sys
path = sys.argv[1]
text = open(path, encoding="utf-8").read()
text = text.replace("[License]\n", "[License]\n" + "x" * 320000 + "\n", 1)
open(path, "w", encoding="utf-8").write(text)
PY
click_setup "$longpack/Setup.exe" 0 --cancel-at 2
grep -q '^page 1: ' "$snapshots/clicker.log" && grep -q '^page 2: ' "$snapshots/clicker.log" ||
  fail "the wizard did not show its first pages"
rm -rf "$longpack"
snapshot after-cases
compare after-cases '> reg: [Software\\Microsoft\\Windows\\CurrentVersion\\SharedDlls] HKLM'

wineserver -k >/dev/null 2>&1 || true
rm -rf "$run"
echo "PASS"
