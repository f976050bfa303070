#!/usr/bin/env bash
# What ctest runs of a fuzz target.
#   replay <fuzzer> <corpus> <work>         every committed input once
#   run <fuzzer> <corpus> <work> <runs>     a fixed-seed run of <runs> executions from the corpus;
#                                           new inputs and findings go to <work>/run
set -euo pipefail
mode=$1 fuzzer=$2 corpus=$3 work=$4
# A small quarantine: the readers free much and often, and the default one keeps the search
# mostly waiting for fresh pages.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=16
case $mode in
replay)
  mapfile -t inputs < <(find "$corpus" -type f | sort)
  if [ ${#inputs[@]} -eq 0 ]; then
    echo "no inputs in $corpus" >&2
    exit 1
  fi
  exec "$fuzzer" "${inputs[@]}"
  ;;
run)
  rm -rf "$work/run"
  mkdir -p "$work/run/corpus"
  exec "$fuzzer" -seed=1 -runs="$5" -artifact_prefix="$work/run/" "$work/run/corpus" "$corpus"
  ;;
*)
  echo "usage: $0 replay|run <fuzzer> <corpus> <work> [runs]" >&2
  exit 2
  ;;
esac
