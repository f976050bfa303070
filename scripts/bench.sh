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

# effect|peer name|sox effect arguments, "ladspa ..." or "lv2 URI ..."|the settings as the table says
# them. LADSPA rows take sox's ladspa arguments (labels as analyseplugin shows them) or PORT=VALUE
# with the port's name in letters and digits; LV2 rows SYMBOL=VALUE (tools/bench_blocks/peer_bench.h).
peers=(
  "delay|sox echo|echo 0.8 0.9 500 0.5|500 ms, decay 0.5"
  "delay|tap_stereo_echo|ladspa tap_echo tap_stereo_echo 500 50 500 50 0 0 0 0 0 0|500 ms both sides, feedback 50 %"
  "delay|cmt fbdelay_1s|ladspa -r cmt fbdelay_1s 0.5 0.5 0.5|0.5 s, feedback 0.5"
  "delay|ZamDelay|ladspa ZamDelay-ladspa ZamDelay time=500 feedback=0.5 drywet=0.5|500 ms, feedback 0.5"
  "delay|Calf VintageDelay|lv2 http://calf.sourceforge.net/plugins/VintageDelay timing=1 ms=500 subdiv=4 time_l=4 time_r=4|500 ms both sides"
  "multitap|sox echos|echos 0.8 0.7 100 0.25 200 0.3 300 0.25 400 0.2|4 taps 100-400 ms"
  "multitap|swh lcrDelay|ladspa lcr_delay_1436 lcrDelay 100 25 200 25 300 25 0 50 50 25 0.5|taps 100, 200, 300 ms, dry/wet 0.5"
  "multitap|LSP slap_delay|ladspa lsp-plugins-ladspa-1.2.5 http://lsp-plug.in/plugins/ladspa/slap_delay_stereo delay0mode=1 delay0timems=100 delay1mode=1 delay1timems=200 delay2mode=1 delay2timems=300 delay3mode=1 delay3timems=400|4 lines 100-400 ms"
  "chorus|sox chorus|chorus 0.7 0.9 55 0.4 0.25 2 -t|one voice, 55 ms, triangle"
  "chorus|tap_chorusflanger|ladspa tap_chorusflanger tap_chorusflanger|defaults"
  "chorus|Calf MultiChorus|lv2 http://calf.sourceforge.net/plugins/MultiChorus|defaults: 4 voices"
  "flanger|sox flanger|flanger|defaults"
  "flanger|swh flanger|ladspa -r flanger_1191 flanger|defaults"
  "flanger|swh djFlanger|ladspa -r dj_flanger_1438 djFlanger 0 1 4 0|sync off, period 1 s, depth 4 ms"
  "flanger|Calf Flanger|lv2 http://calf.sourceforge.net/plugins/Flanger|defaults"
  "phaser|sox phaser|phaser 0.89 0.85 1 0.24 2 -t|triangle"
  "phaser|swh lfoPhaser|ladspa -r phasers_1217 lfoPhaser|defaults"
  "phaser|Calf Phaser|lv2 http://calf.sourceforge.net/plugins/Phaser|defaults: 6 stages"
  "reverb|sox reverb|reverb 50 50 100|reverberance 50 %, room 100 %"
  "reverb|cmt freeverb3|ladspa cmt freeverb3|defaults"
  "reverb|caps PlateX2|ladspa caps PlateX2|defaults"
  "reverb|Calf Reverb|lv2 http://calf.sourceforge.net/plugins/Reverb|defaults"
  "reverb|Dragonfly Plate|lv2 urn:dragonfly:plate|defaults"
  "reverb|Dragonfly Early|lv2 urn:dragonfly:early|defaults"
  "stereo|sox remix M/S|remix 1v0.5,2v0.5 1v0.5,2v-0.5|mid/side matrix"
  "stereo|swh matrixSpatialiser|ladspa matrix_spatialiser_1422 matrixSpatialiser 256|width 256"
  "stereo|Calf HaasEnhancer|lv2 http://calf.sourceforge.net/plugins/HaasEnhancer|defaults: 2 ms side delays"
  "filter|caps AutoFilter|ladspa -r caps AutoFilter|defaults"
  "filter|Calf EnvelopeFilter|lv2 http://calf.sourceforge.net/plugins/EnvelopeFilter|defaults, its side-chain off"
  "equaliser|sox equalizer x4|equalizer 100 1q 3 equalizer 500 1q -3 equalizer 2000 1q 3 equalizer 8000 1q -3|4 peaks +-3 dB"
  "equaliser|caps EqFA4p|ladspa -r caps EqFA4p 1 100 1 3 1 500 1 -3 1 2000 1 3 1 8000 1 -3 0|4 bands on"
  "equaliser|LSP para_equalizer|ladspa lsp-plugins-ladspa-1.2.5 http://lsp-plug.in/plugins/ladspa/para_equalizer_x16_stereo filtertype0=1 frequency0hz=100 gain0g=1.41 qualityfactor0=1 filtertype1=1 frequency1hz=500 gain1g=0.71 qualityfactor1=1 filtertype2=1 frequency2hz=2000 gain2g=1.41 qualityfactor2=1 filtertype3=1 frequency3hz=8000 gain3g=0.71 qualityfactor3=1|4 bells on (IIR), +-3 dB"
  "equaliser|ZamEQ2|ladspa ZamEQ2-ladspa ZamEQ2 boostcut1=3 frequency1=500 boostcut2=-3 frequency2=2000 boostcutl=3 frequencyl=100 boostcuth=-3 frequencyh=8000|its 4 bands (2 peaks, 2 shelves), +-3 dB"
  "equaliser|Calf Equalizer5Band|lv2 http://calf.sourceforge.net/plugins/Equalizer5Band ls_active=1 ls_level=1.41 p1_active=1 p1_level=0.71 p2_active=1 p2_level=1.41 hs_active=1 hs_level=0.71|4 bands on (2 shelves, 2 peaks), +-3 dB"
  "equaliser|x42 fil4|lv2 http://gareus.org/oss/lv2/fil4#stereo LSgain=3 gain1=-3 gain2=3 sec3=0 sec4=0 HSgain=-3|4 sections on (2 shelves, 2 peaks), +-3 dB, its high- and low-pass off"
  "vocoder|swh vocoder|ladspa vocoder_1337 vocoder --carrier 200 12 0 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1|12 bands, 200 Hz triangle carrier, one instance a channel"
  "vocoder|Calf Vocoder|lv2 http://calf.sourceforge.net/plugins/Vocoder --carrier 200 --carrier-ports in_l,in_r bands=2 order=2|12 bands, order 2, 200 Hz triangle carrier"
  "compressor|sox compand|compand 0.01,0.2 -60,-60,-30,-20,0,-10 -5|3 segments"
  "compressor|swh sc4|ladspa sc4_1882 sc4 0 10 100 -20 4 3 0 0 0|-20 dB, 4:1"
  "compressor|LSP compressor|ladspa lsp-plugins-ladspa-1.2.5 http://lsp-plug.in/plugins/ladspa/compressor_stereo|defaults, its side-chain filters off"
  "compressor|ZamCompX2|ladspa ZamCompX2-ladspa ZamCompX2 threshold=-20 ratio=4|-20 dB, 4:1, side-chain input off"
  "compressor|invada compressor|ladspa inv_compressor invada_stereo_compressor_module_0_1 thresholddb=-20 ratio=4|-20 dB, 4:1"
  "compressor|Calf Compressor|lv2 http://calf.sourceforge.net/plugins/Compressor|defaults"
  "gate|swh gate|ladspa -r gate_1410 gate|defaults"
  "gate|LSP gate|ladspa lsp-plugins-ladspa-1.2.5 http://lsp-plug.in/plugins/ladspa/gate_stereo|defaults, its side-chain filters off"
  "gate|ZamGateX2|ladspa ZamGateX2-ladspa ZamGateX2 threshold=-40|-40 dB, side-chain input off"
  "gate|Calf Gate|lv2 http://calf.sourceforge.net/plugins/Gate|defaults"
  "distortion|sox overdrive|overdrive 20 20|gain 20, colour 20"
  "distortion|swh foverdrive|ladspa -r foverdrive_1196 foverdrive 2|drive 2"
  "distortion|ZamAutoSat|ladspa ZamAutoSat-ladspa ZamAutoSat|no controls"
  "distortion|invada tube|ladspa inv_tube invada_stereo_tube_module_0_1 drivedb=9|drive 9 dB"
  "distortion|Calf Saturator|lv2 http://calf.sourceforge.net/plugins/Saturator|defaults"
)
# Left out, with the reason the table gives.
left_out="LSP art_delay_stereo (multi-tap): hangs in its cleanup() with one line on"

# --- the main job against sox: whole commands, wall time, pair by pair --------------------------
# wall CMD...: seconds from start to exit of one run (its output thrown away; a failure fails).
wall() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>"$work/last.err" </dev/null || return 1
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }'
}
main_job_bench() {
  local dir=$work/main-job in600 in30 i files=() ours theirs r
  mkdir -p "$dir/many-in" "$dir/many-ours" "$dir/many-sox"
  # 16-bit stereo inputs, seeded: pink noise and a sweep.
  for secs in 600 30; do
    [ -f "$dir/in$secs.wav" ] || sox -R -n -r 44100 -c 2 -b 16 "$dir/in$secs.wav" \
      synth "$secs" pinknoise synth "$secs" sine mix 20/20000 gain -6
  done
  for i in $(seq -w 1 100); do
    [ -f "$dir/many-in/f$i.wav" ] || sox -R -n -r 44100 -c 2 -b 16 "$dir/many-in/f$i.wav" \
      synth 10 pinknoise gain -6
    files+=("$dir/many-in/f$i.wav")
  done
  local run=$root/scripts/run.sh
  sox_loop() { local f; for f in "${files[@]}"; do sox "$f" "$dir/many-sox/$(basename "$f")" echo 0.8 0.9 500 0.5 || return 1; done; }
  # One run of each first: the prefix, the stamps and the caches warm.
  bash "$run" "$dir/in30.wav" "$dir/out-ours.wav" ZephDelay Echos >/dev/null 2>&1 </dev/null || true
  for r in $(seq "$main_runs"); do
    echo "main job round $r of $main_runs: 10-min file, 30 s file, 100 files of 10 s, each against sox" >&2
    for secs in 600 30; do
      if ours=$(wall bash "$run" -q "$dir/in$secs.wav" "$dir/out-ours.wav" ZephDelay Echos) &&
        theirs=$(wall sox "$dir/in$secs.wav" "$dir/out-sox.wav" echo 0.8 0.9 500 0.5); then
        printf 'main\t%s\tfile%s\t%s\t%s\n' "$r" "$secs" "$ours" "$theirs" >>"$results"
      else
        printf 'mainfail\tfile%s\t%s\n' "$secs" "$(head -1 "$work/last.err" | tr '\t' ' ')" >>"$results"
      fi
    done
    if ours=$(wall bash "$run" -q -o "$dir/many-ours" "${files[@]}" ZephDelay Echos) && theirs=$(wall sox_loop); then
      printf 'main\t%s\tmany\t%s\t%s\n' "$r" "$ours" "$theirs" >>"$results"
    else
      printf 'mainfail\tmany\t%s\n' "$(head -1 "$work/last.err" | tr '\t' ' ')" >>"$results"
    fi
  done
  rm -f "$dir/out-ours.wav" "$dir/out-sox.wav"
}
main_job_report() {
  python3 - "$results" <<'PY'
import sys
rows, failed = {}, {}
for line in open(sys.argv[1]):
    f = line.rstrip("\n").split("\t")
    if f[0] == "main": rows.setdefault(f[2], []).append((float(f[3]), float(f[4])))
    elif f[0] == "mainfail": failed[f[1]] = f[2]
def median(v):
    v = sorted(v)
    return v[len(v) // 2] if len(v) % 2 else 0.5 * (v[len(v) // 2 - 1] + v[len(v) // 2])
goals = [("file600", "10-min file, run.sh ZephDelay Echos / sox echo", 1.0),
         ("file30", "30 s file, run.sh ZephDelay Echos / sox echo", 5.0),
         ("many", "100 files of 10 s, run.sh -o / a sox loop", 2.0)]
print()
print("Main job against sox (16-bit stereo 44.1 kHz; whole commands, wall seconds, median (lowest-highest) over")
print("the rounds; the ratio pair by pair):")
print()
print("| case | ours s | sox s | ours / sox | goal | met |")
print("|---|---|---|---|---|---|")
for key, label, goal in goals:
    if key in failed: print("| %s | failed: %s | | | %g at most | no |" % (label, failed[key], goal)); continue
    v = rows.get(key)
    if not v: continue
    ratios = [a / b for a, b in v if b > 0]
    m = median(ratios)
    print("| %s | %.2f | %.2f | %.2f (%.2f-%.2f) | %g at most | %s |" % (label, median([a for a, _ in v]),
          median([b for _, b in v]), m, min(ratios), max(ratios), goal, "yes" if m <= goal else "no"))
PY
}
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

python3 - "$results" "$frames" "$seconds" "$short_frames" "$block_frames" <<'EOF'
import sys
path, frames, seconds, short_frames, block_frames = (sys.argv[1], int(sys.argv[2]), float(sys.argv[3]),
                                                     int(sys.argv[4]), int(sys.argv[5]))
ours = {  # effect -> plug-ins
    "delay": ["ZephDelay"], "multitap": ["ZephMultiTap"], "chorus": ["ZephChorus"],
    "flanger": ["ZephFlanger", "AmbrotFlanger"], "phaser": ["ZephPhaser"], "reverb": ["ZephReverb"],
    "stereo": ["ZephStereo"], "filter": ["ZephFilter"], "equaliser": ["ZephParamEQ"],
    "vocoder": ["AmbrotVocoder"], "compressor": ["ZephCompressor"], "gate": ["ZephGate"],
    "distortion": ["PyrelDistortion"],
}
copies, copies_short = [], []
peers = {}          # effect -> name -> block -> {round: fps}; sox's whole-input figure stands at 4096
peer_kind, chains, settings, left_out = {}, {}, {}, []
absent, block_absent, host, host_failed, programs = {}, {}, {}, {}, {}
blocks = {}         # plug-in -> block or "silence" -> {round: fps}
every = {}          # ZephDelay's factory programs: label -> {round: fps}
clock = "wall"
for line in open(path):
    f = line.rstrip("\n").split("\t")
    if f[0] == "copy": copies.append(float(f[2]))
    elif f[0] == "copyshort": copies_short.append(float(f[2]))
    elif f[0] == "settings": settings[f[1]] = f[2]
    elif f[0] == "leftout": left_out.append(f[1])
    elif f[0] == "sox":
        r, effect, name, k, t, c = f[1], f[2], f[3], int(f[4]), float(f[5]), float(f[6])
        net = (t - c) / k
        peers.setdefault(effect, {}).setdefault(name, {}).setdefault(4096, {})[r] = frames / net if net > 0 else None
        peer_kind[name], chains[name] = "S, K=%d" % k, k
    elif f[0] == "peer" and len(f) >= 8:
        r, effect, kind, name, block = f[1], f[2], f[3], f[4], int(f[5])
        peers.setdefault(effect, {}).setdefault(name, {}).setdefault(block, {})[r] = float(f[6])
        peer_kind[name] = "L" if kind == "ladspa" else "LV2"
    elif f[0] == "absent": absent.setdefault(f[1], []).append((f[2], f[3]))
    elif f[0] == "block" and len(f) >= 5:
        r, name, what = f[1], f[2], f[3]
        if what == "clock": clock = f[4]
        elif what == "absent": block_absent[name] = f[4]
        elif what == "program": every.setdefault(f[7], {})[r] = float(f[4])
        else:
            key = "silence" if what == "silence" else int(what)
            blocks.setdefault(name, {}).setdefault(key, {})[r] = float(f[4])
            if what != "silence" and len(f) >= 8: programs[name] = f[7]
    elif f[0] == "host": host.setdefault(f[2], {}).setdefault(f[1], []).append(float(f[3]))
    elif f[0] == "hostfail": host_failed[f[1]] = f[2]

def median(values):
    v = sorted(x for x in values if x is not None)
    return None if not v else (v[len(v) // 2] if len(v) % 2 else 0.5 * (v[len(v) // 2 - 1] + v[len(v) // 2]))

def mfps(v): return "-" if v is None else ("%.1f" % (v / 1e6))
def spread(by_round, scale=1e6, form="%.1f"):
    """median (lowest-highest) over the rounds"""
    v = [x for x in by_round.values() if x is not None]
    if not v: return "-"
    if len(v) == 1: return form % (v[0] / scale)
    return (form + " (" + form + "-" + form + ")") % (median(v) / scale, min(v) / scale, max(v) / scale)

# The cost of a block of 64 beyond what the 4096 rate predicts, ns, by round.
def over_rate(b):
    return {r: 64e9 * (1.0 / b[64][r] - 1.0 / b[4096][r]) for r in b.get(64, {}) if b.get(4096, {}).get(r)}

def best_peer(effect, block):
    """(median fps, name, {round: fps}) of the effect's fastest peer at `block`, or None"""
    found = [(median(by_block[block].values()), name, by_block[block])
             for name, by_block in peers.get(effect, {}).items() if by_block.get(block)]
    return max((x for x in found if x[0]), default=None)

def ratio_to(b, best, block):
    if not b or not b.get(block) or not best: return "-"
    per = {r: b[block][r] / best[2][r] for r in b[block] if best[2].get(r)}
    return spread(per, 1.0, "%.2f") if per else "-"

rounds = max([len(r) for e in peers.values() for n in e.values() for r in n.values()] + [len(copies)], default=0)
copy = median(copies)
copy_short = median(copies_short)
base = blocks.get("(no plug-in)")
base_over = over_rate(base) if base else {}
base_block = {r: 64e9 / base[64][r] for r in base.get(64, {})} if base else {}
print()
print("Input: %g s stereo 44.1 kHz float (%d frames); sox copy of it %.2f s CPU. %d rounds; every figure is"
      % (seconds, frames, copy or 0.0, rounds))
print("the median over the rounds, in brackets its lowest-highest. Millions of frames per second per channel")
print("(real time = 0.044), each on the CPU time of the work's own thread (ours: %s clock)." % clock)
print("Ours: the block routine through the filter (float stereo, factory program 0 unless named, own source ->")
print("plug-in -> null sink, first %g s of the input, median of 3 passes a round)." % (block_frames / 44100))
print("Peers: LADSPA (L) and LV2: run() alone in a process of ours, on the same samples in blocks of 4096 and 64,")
print("one instance per channel for a one-input plug-in, median of 3 passes a round; sox (S): the effect chained K")
print("times in one sox process on the whole input, less a plain copy run right after it, divided by K (it has no")
print("block size: it stands at 4096 and not at 64).")
print("Ours / best: per round, against the best peer (by median) of the same round and block size.")
print("Block cost: a block of 64 beyond what the 4096 rate predicts, less the same of our source and sink")
print("connected directly: the cost per block of the framework and of the plug-in's own DSP, ns.")
print()
print("Silence: the block routine on silence right after noise, at 4096, as a share of its figure on noise")
print("(1.00 or more: silence costs no more).")
print()
print("| effect | plug-in | 64 | 512 | 4096 | silence / noise | block cost ns | best peer at 4096 | ours / best at 4096 | best peer at 64 | ours / best at 64 |")
print("|---|---|---|---|---|---|---|---|---|---|---|")
framework_cost = {}
for effect, names in ours.items():
    best = best_peer(effect, 4096)
    best64 = best_peer(effect, 64)
    for name in names:
        b = blocks.get(name)
        if b and b.get(4096):
            ours_cells = [mfps(median(b.get(64, {}).values())), mfps(median(b.get(512, {}).values())), spread(b[4096])]
            sil = {r: b["silence"][r] / b[4096][r] for r in b.get("silence", {}) if r in b[4096]}
            ours_cells.append(spread(sil, 1.0, "%.2f") if sil else "-")
            cost = {r: v - base_over[r] for r, v in over_rate(b).items() if r in base_over}
            framework_cost[name] = cost
            ours_cells.append(spread(cost, 1.0, "%.0f") if cost else "-")
        else:
            ours_cells = ["absent (%s)" % block_absent.get(name, "not measured"), "", "", "", ""]
        shown = "%s (%s)" % (name, programs[name]) if name in programs else name
        print("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |" % (
            effect, shown, *ours_cells, "%s %s" % (best[1], mfps(best[0])) if best else "-", ratio_to(b, best, 4096),
            "%s %s" % (best64[1], mfps(best64[0])) if best64 else "-", ratio_to(b, best64, 64)))
costs = [median(c.values()) for c in framework_cost.values() if c]
if base:
    print()
    print("Our source and sink connected directly (the benchmark's own cost per block): %s / %s / %s M frames/s at 64 / 512 / 4096,"
          % tuple(mfps(median(base.get(n, {}).values())) for n in (64, 512, 4096)))
    print("%s ns a block of 64." % spread(base_block, 1.0, "%.0f"))
if costs:
    print("Block cost over the plug-ins (their medians): lowest %.0f ns (the framework's own cost, with the least of a"
          % min(costs))
    print("DSP's own), median %.0f ns, highest %.0f ns." % (median(costs), max(costs)))
print()
print("| effect | peer | kind | settings | 4096 | 64 |")
print("|---|---|---|---|---|---|")
for effect in ours:
    for name, by_block in peers.get(effect, {}).items():
        print("| %s | %s | %s | %s | %s | %s |" % (effect, name, peer_kind.get(name, "?"), settings.get(name, "-"),
              spread(by_block.get(4096, {})), spread(by_block.get(64, {})) if by_block.get(64) else "-"))
    for name, why in absent.get(effect, []):
        print("| %s | %s | | %s | absent (%s) | |" % (effect, name, settings.get(name, "-"), why))
for line in left_out:
    print("Left out: %s." % line)
if every:
    delay_best = best_peer("delay", 4096)
    print()
    print("ZephDelay's factory programs at 4096 (best delay peer %s):" % (
        "%s %s" % (delay_best[1], mfps(delay_best[0])) if delay_best else "-"))
    for label, by_round in sorted(every.items(), key=lambda kv: int(kv[0].split(":")[0])):
        ratio = ""
        if delay_best:
            per = {r: v / delay_best[2][r] for r, v in by_round.items() if delay_best[2].get(r)}
            ratio = ", ours / best %s" % spread(per, 1.0, "%.2f")
        print("  %-24s %s%s" % (label, spread(by_round), ratio))
print()
for name, why in host_failed.items():
    print("Host with %s failed: %s" % (name, why))
if "none" in host and "ZephDelay" in host:
    print("Host graph (zephhost, the whole input; CPU time of its streaming thread less the file reads: the samples,")
    print("the plug-in and the writer; two pairs a round; ns a frame, median (lowest-highest) over the rounds):")
    none = {r: median(t) / frames for r, t in host["none"].items()}
    added = {r: (median(host["ZephDelay"][r]) - median(host["none"][r])) / frames
             for r in host["ZephDelay"] if r in host["none"]}
    print("  none %s; ZephDelay adds %s" % (spread(none, 1e-9), spread(added, 1e-9)))
    b = blocks.get("ZephDelay", {}).get(4096, {})
    per = {r: added[r] * b[r] for r in added if r in b}
    if per:
        print("  ZephDelay's added cost in the graph / its block routine at 4096 (%.2f ns a frame): %s (goal: 1.5 at most)"
              % (1e9 / median(b.values()), spread(per, 1.0, "%.2f")))
    if copy is not None and copy_short is not None and copy > copy_short and frames > short_frames:
        copy_frame = (copy - copy_short) / (frames - short_frames)
        print("  host with none / plain sox copy (whole process, long less short input: %.2f ns a frame): %s (goal: 3 at most)"
              % (copy_frame * 1e9, spread({r: v / copy_frame for r, v in none.items()}, 1.0, "%.2f")))
EOF
main_job_bench
main_job_report
