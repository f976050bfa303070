#!/usr/bin/env bash
# Configures and builds the pack with the mingw-w64 toolchain: everything, or the given targets.
# Builds of one build folder take turns (a lock file in it), so scripts started side by side
# never run two ninjas over the same tree.
#   build.sh [TARGET...]
#   BUILD_DIR  build folder (default: <repo>/build)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
mkdir -p "$build"
exec 8>"$build/.build.lock"
flock 8
# A build folder whose first configure failed has a cache but no build file: configure again. After
# that the build itself re-runs the configure step when a CMakeLists.txt changes or a folder glob
# finds new files (a new effects/<name>/ folder).
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Release}
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" -j "${ZEPH_JOBS:-$(nproc)}" "${targets[@]}"
