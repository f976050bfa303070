#!/usr/bin/env bash
# The native half of the test command: the Win32-free libraries and their tests built for Linux
# under AddressSanitizer and UndefinedBehaviorSanitizer (clang; g++ when clang is missing, then
# without the fuzz targets) in <build>/native, then run with ctest: the unit tests, each fuzz
# target's committed corpus and its fixed-seed run. Extra arguments go to ctest.
#   NATIVE_BUILD_DIR  build folder (default: $BUILD_DIR/native, BUILD_DIR default <repo>/build)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${NATIVE_BUILD_DIR:-${BUILD_DIR:-$root/build}/native}
if [ ! -f "$build/CMakeCache.txt" ]; then
  if command -v clang++ >/dev/null; then
    export CC=clang CXX=clang++
  fi
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" -j "${ZEPH_JOBS:-$(nproc)}"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
cd "$build"
ctest --output-on-failure -j "${ZEPH_JOBS:-$(nproc)}" --timeout 300 "$@"
