#!/usr/bin/env bash
# The main job's set-up stamps (scripts/stamps.sh): each holds while nothing it stands for has
# changed, and every change that needs the step again breaks it. Times are set explicitly, one
# row per change.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../../scripts/stamps.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
check() { # check NAME WANT(0 holds, 1 broken) COMMAND...
  local name=$1 want=$2
  shift 2
  "$@"
  local got=$?
  [ "$got" -ne 0 ] && got=1
  if [ "$got" = "$want" ]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $name" >&2; fi
}

# A tree, a build and a package database, all at time T0; the stamps at T1.
T0=1000000000
T1=$((T0 + 100))
T2=$((T0 + 200))
make_tree() {
  rm -rf "$work/root" "$work/dpkg"
  mkdir -p "$work/root/scripts" "$work/root/effects/delay" "$work/root/tools" "$work/root/build/bin"
  root=$work/root
  bin=$root/build/bin
  : >"$root/CMakeLists.txt"
  : >"$root/scripts/install-deps.sh"
  : >"$root/scripts/apt.sh"
  : >"$root/effects/delay/delay_dsp.cpp"
  : >"$root/tools/tool.cpp"
  : >"$root/build/build.ninja"
  : >"$bin/zephhost.exe"
  : >"$bin/ZephDelay.dll"
  printf 'ZephDelay\n' >"$bin/zeph_plugins.txt"
  : >"$work/dpkg"
  find "$root" "$work/dpkg" -exec touch -d "@$T0" {} +
  printf 'type=Release\n' >"$root/build/.stamp-build"
  : >"$root/build/.stamp-deps"
  touch -d "@$T1" "$root/build/.stamp-build" "$root/build/.stamp-deps"
}
export ZEPH_DPKG_STATUS=$work/dpkg
deps() { stamp_deps_current "$root" "$root/build/.stamp-deps"; }
build() { stamp_build_current "$root" "$root/build/.stamp-build" type=Release "$bin"; }

# name | change (run in the fresh tree) | packages hold | build holds
cases=(
  "nothing changed|:|0|0"
  "a source edited|touch -d @$T2 \$root/effects/delay/delay_dsp.cpp|0|1"
  "a file added|: >\$root/effects/delay/new.cpp|0|1"
  "a file removed|rm \$root/tools/tool.cpp|0|1"
  "the top CMakeLists.txt edited|touch -d @$T2 \$root/CMakeLists.txt|0|1"
  "a package installed or removed|touch -d @$T2 \$work/dpkg|1|1"
  "the package list edited|touch -d @$T2 \$root/scripts/install-deps.sh|1|0"
  "the install helper edited|touch -d @$T2 \$root/scripts/apt.sh|1|0"
  "no package stamp|rm \$root/build/.stamp-deps|1|0"
  "no build stamp|rm \$root/build/.stamp-build|0|1"
  "another build type|printf 'type=Debug\\\\n' >\$root/build/.stamp-build; touch -d @$T1 \$root/build/.stamp-build|0|1"
  "a plug-in missing|rm \$bin/ZephDelay.dll|0|1"
  "the host missing|rm \$bin/zephhost.exe|0|1"
  "the build folder not configured|rm \$root/build/build.ninja|0|1"
  "an output newer than the stamp|touch -d @$T2 \$bin/ZephDelay.dll|0|0"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name change want_deps want_build <<<"$row"
  make_tree
  eval "$change"
  check "$name: the package stamp" "$want_deps" deps
  check "$name: the build stamp" "$want_build" build
done

# A source edited while a build runs is built by the next run: the stamp is the build's start.
make_tree
rm "$root/build/.stamp-build"
stamp_build_begin "$root/build/.stamp-build" type=Release
touch -d "@$T1" "$root/build/.stamp-build.$$"
touch -d "@$T2" "$root/effects/delay/delay_dsp.cpp"
stamp_build_done "$root/build/.stamp-build"
check "an edit during the build: the stamp is broken" 1 build
check "an edit during the build: no stamp left beside" 0 test ! -e "$root/build/.stamp-build.$$"
make_tree
rm "$root/build/.stamp-build"
stamp_build_begin "$root/build/.stamp-build" type=Release
touch -d "@$T1" "$root/build/.stamp-build.$$"
stamp_build_done "$root/build/.stamp-build"
check "a build with no edit: the stamp holds" 0 build

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
