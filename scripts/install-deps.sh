#!/usr/bin/env bash
# Installs everything the build, the tests and the main job need on a fresh Debian machine.
# Idempotent: packages already present are not fetched again.
set -euo pipefail
packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine wine64 cmake ninja-build googletest xvfb xauth
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  python3 util-linux
  clang llvm libclang-rt-dev
  fonts-wine fonts-liberation libxrender1 libxi6 libxrandr2 libxcursor1 libxinerama1
  libxcomposite1 libxfixes3 libxxf86vm1 libgl1 libgnutls30
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" != 0 ]; then SUDO=sudo; else SUDO=; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  # With the recommended packages: Wine's X11 driver and text output need the libraries and fonts
  # that wine only recommends (libxrender1, libxi6, libxrandr2, fonts-wine ...).
  $SUDO apt-get install -y -q "${missing[@]}"
fi
