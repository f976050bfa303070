#!/usr/bin/env bash
# Screenshots of every page of the setup wizard and of the uninstaller, for the README: runs
# the pack from <build>/pack in a fresh X11 prefix under a private Xvfb server and writes
# docs/images/setup_*.png.
#   BUILD_DIR  build folder with the targets pack, setup_clicker (default: <repo>/build)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
cmake --build "$build" --target pack setup_clicker
base=$build/wineprefix-setup-shots-base-x11
run=$build/wineprefix-setup-shots-x11
shots=$build/setup-shots
"$root/scripts/make-prefix.sh" "$base"
WINEPREFIX=$base wineserver -k >/dev/null 2>&1 || true
WINEPREFIX=$run wineserver -k >/dev/null 2>&1 || true
rm -rf "$run" "$shots"
cp -a "$base" "$run"
mkdir -p "$shots"
export RUN=$run SHOTS=$shots BUILD=$build
"$root/scripts/with-display.sh" -s 1024x768x24 bash -c '
  export WINEPREFIX=$RUN WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  winpath() { printf "Z:%s" "$(printf "%s" "$1" | tr / "\\\\")"; }
  wine wineboot >/dev/null 2>&1 </dev/null
  # Without a window manager: let Wine draw the captions and frames itself.
  wine reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d N /f >/dev/null 2>&1 </dev/null
  wine "$BUILD/bin/setup_clicker.exe" install "$(winpath "$BUILD/pack/Setup.exe")" --shots "$(winpath "$SHOTS")" </dev/null
  wine "$BUILD/bin/setup_clicker.exe" uninstall-entry "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zeph-Line" \
    --shots "$(winpath "$SHOTS")" </dev/null
  wineserver -k'
mkdir -p "$root/docs/images"
for bmp in "$shots"/*.bmp; do
  name=$(basename "$bmp" .bmp)
  case "$name" in setup_*) out=$name ;; *) out=setup_$name ;; esac
  python3 "$root/tools/bmp_to_png/bmp_to_png.py" "$bmp" "$root/docs/images/$out.png"
  echo "docs/images/$out.png"
done
rm -rf "$run"
