#!/usr/bin/env bash
# Benchmark of the plug-ins against their closest open peers (not part of the tests). Installs
# sox and the LADSPA and LV2 packages, builds, registers the plug-ins, makes a seeded input of pink noise
# and a swept sine (stereo, 44.1 kHz, 32-bit float) and prints one table, all measured in this run.
# Every figure is the CPU time of the work itself on its own thread, so that other load on the
# machine (which preempts a process) does not count; the measurements are taken in rounds, each
# round timing everything once, and every figure is the median over the rounds with its spread
# (lowest-highest), so that a change of load during the run falls on ours and the peers alike:
#   - each plug-in's block routine, frames per second per channel, float stereo, factory program
#     0, blocks of 64, 512 and 4096 frames, on the first BENCH_BLOCK_SECONDS of the input
#     (tools/bench_blocks; the delay's every factory program too);
#   - the LADSPA and LV2 peers' run() alone, in a process of our own, on the same samples in blocks
#     of 4096 and 64, with settings that make each do the work ours does, said in the table
#     (tools/bench_blocks/bench_ladspa.cpp, bench_lv2.cpp);
#   - sox's own effects, which run only inside sox, as the effect chained K times in one sox process
#     on the whole input, net of a plain sox copy run beside it in the same round: (T_K - T_copy) / K,
#     with K chosen once so that the effect's share is about a second of CPU, far above the copy's
#     noise;
#   - the ratio of each plug-in to its best peer at 4096 and at 64 (per round, then the median), and
#     the framework's own cost per block of 64: what a block costs beyond the 4096 rate, less the
#     same of the benchmark's source and sink;
#   - each plug-in's block routine on silence right after noise against the same on noise;
#   - the host's graph on the whole input with and without ZephDelay, as the CPU time of its
#     streaming thread (zephhost --stream-time: the file read, the plug-in and the writer, none of
#     Wine's start-up): the plug-in's added cost per frame against its block routine, and the host
#     without a plug-in against a plain sox copy (per frame: the input less a short one).
# Then the main job as a user runs it against sox, whole commands from start to exit in wall time,
# each pair (ours, sox) run in turn and the ratio taken pair by pair, the median over the rounds
# (the goals in brackets):
#   - a 10-minute 16-bit stereo file through scripts/run.sh ZephDelay "Echos" against
#     `sox IN OUT echo 0.8 0.9 500 0.5` on the same file (1 at most: faster than sox);
#   - the same on a 30 s file (5 at most);
#   - 100 files of 10 s in one call of run.sh -o against a loop of sox over them (2 at most).
# About seven minutes on an idle machine with the default input, and two more for the main job.
#   bench.sh --main-job   the main job's figures alone
#   BENCH_SECONDS  input length (default 300)   BENCH_RUNS  rounds (default 5)
#   BENCH_SHORT_SECONDS  the short input of the sox copy's cost per frame (default 30)
#   BENCH_BLOCK_SECONDS  the part of the input the block routines run (default 30)
#   BENCH_MAIN_RUNS  rounds of the main job against sox (default 3)
#   BUILD_DIR      build folder (default <repo>/build)
# The peers and their settings are in bench-peers.sh, the main job in bench-main-job.sh and the
# table in bench-report.py, beside this script.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/apt.sh"
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export BUILD_DIR=${BUILD_DIR:-$root/build}
seconds=${BENCH_SECONDS:-300}
runs=${BENCH_RUNS:-5}
short_seconds=${BENCH_SHORT_SECONDS:-30}
block_seconds=${BENCH_BLOCK_SECONDS:-30}
main_runs=${BENCH_MAIN_RUNS:-3}
main_only=0
[ "${1:-}" = --main-job ] && main_only=1

# The peers: LADSPA sets old and new, LV2 sets with lilv to host them, and sox.
peer_packages=(sox ladspa-sdk swh-plugins tap-plugins caps cmt lsp-plugins-ladspa zam-plugins
  invada-studio-plugins-ladspa calf-plugins x42-plugins dragonfly-reverb-lv2 liblilv-dev pkg-config python3
  bc g++)
zeph_apt_install --no-install-recommends -- "${peer_packages[@]}"

# Build, prefix and registration are the main job's; the block benchmark is built here.
"$root/scripts/run.sh" --setup-only
"$root/scripts/build.sh" bench_blocks >&2

bin=$BUILD_DIR/bin
# Every plug-in built has its row in the table before anything is measured.
python3 "$root/scripts/bench-report.py" --check "$bin/zeph_plugins.txt"
work=$BUILD_DIR/bench
mkdir -p "$work"
export LADSPA_PATH=${LADSPA_PATH:-/usr/lib/ladspa}
export ZEPH_WINEPREFIX=${ZEPH_WINEPREFIX:-$BUILD_DIR/wineprefix}
results=$work/results.tsv
: >"$results"
c++ -O2 -std=c++17 -o "$work/bench_ladspa" "$root/tools/bench_blocks/bench_ladspa.cpp" -ldl
# shellcheck disable=SC2046
c++ -O2 -std=c++17 -o "$work/bench_lv2" "$root/tools/bench_blocks/bench_lv2.cpp" $(pkg-config --cflags --libs lilv-0)

# make_input SECONDS: the path of the seeded input of that length, made once.
make_input() {
  local path=$work/input-${1}s.wav
  if [ ! -f "$path" ]; then
    echo "making the input: ${1} s of pink noise and a 20 Hz - 20 kHz sweep (seeded)" >&2
    sox -R -n -r 44100 -c 2 -e floating-point -b 32 "$path.tmp.wav" \
      synth "$1" pinknoise synth "$1" sine mix 20/20000 gain -6
    mv "$path.tmp.wav" "$path"
  fi
  echo "$path"
}
input=$(make_input "$seconds")
short_input=$(make_input "$short_seconds")
frames=$((seconds * 44100))
short_frames=$((short_seconds * 44100))
block_frames=$(( (block_seconds < seconds ? block_seconds : seconds) * 44100 ))
# The samples the block routines run, raw, for the LADSPA and LV2 peers.
block_raw=$work/input-${seconds}s-first-${block_seconds}s.f32
[ -f "$block_raw" ] || sox "$input" -t raw -e floating-point -b 32 "$block_raw" trim 0 "$block_seconds"

. "$root/scripts/win-path.sh"
# cpu_time CMD...: CPU seconds (user + system) of one run of a single-threaded process.
cpu_time() {
  local t
  t=$( { TIMEFORMAT='%3U %3S'; time "$@" >/dev/null 2>"$work/last.err"; } 2>&1 ) || return 1
  echo "$t" | awk '{print $1 + $2}'
}

. "$root/scripts/bench-peers.sh"

# --- the main job against sox: whole commands, wall time, pair by pair --------------------------
. "$root/scripts/bench-main-job.sh"
if [ "$main_only" = 1 ]; then
  main_job_bench
  main_job_report
  exit 0
fi

# --- sox's own effects: chained K times in one process, net of a plain copy -------------------
sox_run() { sox -q -V1 "$input" -t wav -e floating-point -b 32 /dev/null "$@"; }
sox_short() { sox -q -V1 "$short_input" -t wav -e floating-point -b 32 /dev/null; }
# sox_chain K ARGS...: the effect ARGS K times over.
sox_chain() {
  local k=$1 chain=() i
  shift
  for ((i = 0; i < k; i++)); do chain+=("$@"); done
  sox_run "${chain[@]}"
}
declare -A chain_of=()
# The chain length: the effect's net time about a second (one calibration run), 1 to 64.
calibrate() {
  local t c
  t=$(cpu_time sox_run "$@") || return 1
  c=$(cpu_time sox_run) || return 1
  awk -v t="$t" -v c="$c" 'BEGIN { n = t - c; if (n < 0.015) n = 0.015; k = int(1.0 / n + 0.999);
    print (k < 1 ? 1 : (k > 64 ? 64 : k)) }'
}
for entry in "${peers[@]}"; do
  IFS='|' read -r effect name args settings <<<"$entry"
  printf 'settings\t%s\t%s\n' "$name" "$settings" >>"$results"
done
printf 'leftout\t%s\n' "$left_out" >>"$results"
for entry in "${peers[@]}"; do
  IFS='|' read -r effect name args _ <<<"$entry"
  case "$args" in ladspa\ * | lv2\ *) continue ;; esac
  echo "calibrating $name" >&2
  # shellcheck disable=SC2086
  if k=$(calibrate $args); then
    chain_of[$name]=$k
  else
    reason=$(grep -m1 -v 'header will be wrong' "$work/last.err" | tr '\t' ' ' || true)
    printf 'absent\t%s\t%s\t%s\n' "$effect" "$name" "${reason:-does not run}" >>"$results"
  fi
done

for round in $(seq "$runs"); do
  echo "round $round of $runs: sox effects, LADSPA peers, block routines" >&2
  c=$(cpu_time sox_run) && printf 'copy\t%s\t%s\n' "$round" "$c" >>"$results"
  c=$(cpu_time sox_short) && printf 'copyshort\t%s\t%s\n' "$round" "$c" >>"$results"
  for entry in "${peers[@]}"; do
    IFS='|' read -r effect name args _ <<<"$entry"
    case "$args" in
      ladspa\ * | lv2\ *)
        # ladspa [-l] [-r] MODULE [LABEL] [SETTING...] as sox takes it (the in-process bench runs a
        # one-input plug-in once per channel, as -r does); lv2 URI [SETTING...].
        read -r -a words <<<"${args#* }"
        runner=$work/bench_lv2
        if [ "${args%% *}" = ladspa ]; then
          runner=$work/bench_ladspa
          while [ "${words[0]:-}" = -r ] || [ "${words[0]:-}" = -l ]; do words=("${words[@]:1}"); done
        fi
        if lines=$("$runner" "$block_raw" 3 4096,64 "$name" "${words[@]}"); then
          while IFS= read -r line; do
            printf 'peer\t%s\t%s\t%s\t%s\n' "$round" "$effect" "${args%% *}" "$line" >>"$results"
          done <<<"$lines"
        elif [ "$round" = 1 ]; then
          printf 'absent\t%s\t%s\t%s\n' "$effect" "$name" "$(echo "$lines" | tail -1 | cut -f3)" >>"$results"
        fi
        ;;
      *)
        [ -n "${chain_of[$name]:-}" ] || continue
        k=${chain_of[$name]}
        # shellcheck disable=SC2086
        if t=$(cpu_time sox_chain "$k" $args) && c=$(cpu_time sox_run); then
          printf 'sox\t%s\t%s\t%s\t%s\t%s\t%s\n' "$round" "$effect" "$name" "$k" "$t" "$c" >>"$results"
        fi
        ;;
    esac
  done
  if [ -f "$bin/bench_blocks.exe" ]; then
    (cd "$bin" && "$root/scripts/wine-run.sh" ./bench_blocks.exe --runs 3 --seconds "$block_seconds" \
      --programs ZephDelay "$(win_path "$input")") >"$work/blocks.tsv" 2>"$work/blocks.err" || true
    sed "s/^/block\t$round\t/" "$work/blocks.tsv" >>"$results"
  fi
  # The host's graph on the whole input, with no plug-in and with ZephDelay, twice: the CPU time
  # of its streaming thread less the file reads (the samples, the plug-in and the writer run on
  # it), and nothing of Wine's start-up or other threads.
  if [ -f "$bin/zephhost.exe" ]; then
    for plugin in none ZephDelay none ZephDelay; do
      if (cd "$bin" && "$root/scripts/wine-run.sh" ./zephhost.exe -q --stream-time "$(win_path "$input")" \
        "$(win_path "$work/host-out.wav")" "$plugin") >"$work/host.txt" 2>"$work/last.err" &&
        t=$(awk '$1 == "stream:" { print $2 }' "$work/host.txt") && [ -n "$t" ]; then
        printf 'host\t%s\t%s\t%s\n' "$round" "$plugin" "$t" >>"$results"
      else
        printf 'hostfail\t%s\t%s\n' "$plugin" "$(head -1 "$work/last.err" | tr '\t' ' ')" >>"$results"
      fi
    done
    rm -f "$work/host-out.wav"
  fi
done

python3 "$root/scripts/bench-report.py" "$results" "$frames" "$seconds" "$short_frames" "$block_frames" \
  "$bin/zeph_plugins.txt"
main_job_bench
main_job_report
