#!/usr/bin/env bash
# Longer fuzzing than the test command's fixed runs, bounded by time. Builds the native build
# (scripts/test-native.sh's folder) and runs the fuzz targets side by side, each from its
# committed corpus; what they add and any finding stay in <native build>/fuzz/<target>/long.
#   scripts/fuzz.sh [--minutes N | --seconds N] [--parallel N] [--merge] [target...]
#     --minutes N   time per target (default 10); --seconds N the same in seconds
#     --parallel N  targets at once (default 3)
#     --merge       afterwards add the inputs that reach new code to the committed corpus
#     target        fxp, persisted_state, ... (default: all)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${NATIVE_BUILD_DIR:-${BUILD_DIR:-$root/build}/native}
# A small quarantine: the readers free much and often, and the default one keeps the search
# mostly waiting for fresh pages.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=16
seconds=600 parallel=3 merge=0 targets=()
while [ $# -gt 0 ]; do
  case $1 in
  --minutes) seconds=$(($2 * 60)); shift 2 ;;
  --seconds) seconds=$2; shift 2 ;;
  --parallel) parallel=$2; shift 2 ;;
  --merge) merge=1; shift ;;
  -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
  *) targets+=("$1"); shift ;;
  esac
done
if [ ! -f "$build/CMakeCache.txt" ]; then
  command -v clang++ >/dev/null && export CC=clang CXX=clang++
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" -j "$(nproc)"
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$build"/bin/fuzz_*; do targets+=("$(basename "$f" | sed 's/^fuzz_//')"); done
fi
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets built (they need clang)" >&2
  exit 1
fi

if [ "$seconds" -le 0 ]; then
  echo "the time per target must be positive" >&2
  exit 2
fi
corpus_of() { echo "$root/tests/fuzz/$1/corpus"; }
one() {
  local t=$1 work=$build/fuzz/$1/long
  mkdir -p "$work/corpus"
  echo "fuzz_$t: $seconds s, log $work/log"
  # A finding ends the target's run; the others go on.
  "$build/bin/fuzz_$t" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$work/" \
    "$work/corpus" "$(corpus_of "$t")" >"$work/log" 2>&1 || echo "fuzz_$t: FOUND something, see $work/log"
  grep -E '^(stat::number_of_executed_units|stat::average_exec_per_sec)' "$work/log" | sed "s/^/fuzz_$t: /" || true
}
running=0
for t in "${targets[@]}"; do
  one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then wait -n; running=$((running - 1)); fi
done
wait
status=0
for t in "${targets[@]}"; do
  work=$build/fuzz/$t/long
  if compgen -G "$work/crash-*" >/dev/null || compgen -G "$work/leak-*" >/dev/null ||
     compgen -G "$work/timeout-*" >/dev/null || compgen -G "$work/oom-*" >/dev/null; then
    echo "fuzz_$t: findings: $(ls "$work" | grep -E '^(crash|leak|timeout|oom)-' | tr '\n' ' ')"
    status=1
  fi
  echo "fuzz_$t: corpus $(find "$work/corpus" -type f | wc -l) new inputs"
  if [ "$merge" = 1 ]; then
    "$build/bin/fuzz_$t" -merge=1 "$(corpus_of "$t")" "$work/corpus" >"$work/merge.log" 2>&1
    echo "fuzz_$t: committed corpus now $(find "$(corpus_of "$t")" -type f | wc -l) files"
  fi
done
exit $status
