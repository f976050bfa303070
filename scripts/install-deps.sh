#!/usr/bin/env bash
# Installs everything the build, the tests and the main job need on a fresh Debian machine.
# Idempotent: packages already present are not fetched again.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/apt.sh"
packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine wine64 cmake ninja-build googletest xvfb xauth
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  python3 util-linux clang-format
  clang llvm libclang-rt-dev
  fonts-wine fonts-liberation libxrender1 libxi6 libxrandr2 libxcursor1 libxinerama1
  libxcomposite1 libxfixes3 libxxf86vm1 libgl1 libgnutls30
)
# With the recommended packages: Wine's X11 driver and text output need the libraries and fonts
# that wine only recommends (libxrender1, libxi6, libxrandr2, fonts-wine ...).
zeph_apt_install -- "${packages[@]}"
