#!/usr/bin/env bash
# Benchmark of the plug-ins against their closest open peers (not part of the tests). Installs
# sox and the LADSPA packages, builds, registers the plug-ins, makes a seeded input of pink noise
# and a swept sine (stereo, 44.1 kHz, 32-bit float) and prints one table, all measured in this run.
# Every figure is the CPU time of the work itself on its own thread, so that other load on the
# machine (which preempts a process) does not count; the measurements are taken in rounds, each
# round timing everything once, and every figure is the median over the rounds with its spread
# (lowest-highest), so that a change of load during the run falls on ours and the peers alike:
#   - each plug-in's block routine, frames per second per channel, float stereo, factory program
#     0, blocks of 64, 512 and 4096 frames, on the first BENCH_BLOCK_SECONDS of the input
#     (tools/bench_blocks; the delay's every factory program too);
#   - the LADSPA peers' run() alone, in a process of our own, on the same samples in blocks of 4096
#     (tools/bench_blocks/bench_ladspa.cpp);
#   - sox's own effects, which run only inside sox, as the effect chained K times in one sox process
#     on the whole input, net of a plain sox copy run beside it in the same round: (T_K - T_copy) / K,
#     with K chosen once so that the effect's share is about a second of CPU, far above the copy's
#     noise;
#   - the ratio of each plug-in to its best peer (per round, then the median);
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

peer_packages=(sox ladspa-sdk swh-plugins tap-plugins caps cmt python3 bc g++)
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
c++ -O2 -o "$work/bench_ladspa" "$root/tools/bench_blocks/bench_ladspa.cpp" -ldl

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
# The samples the block routines run, raw, for the LADSPA peers.
block_raw=$work/input-${seconds}s-first-${block_seconds}s.f32
[ -f "$block_raw" ] || sox "$input" -t raw -e floating-point -b 32 "$block_raw" trim 0 "$block_seconds"

. "$root/scripts/win-path.sh"
# cpu_time CMD...: CPU seconds (user + system) of one run of a single-threaded process.
cpu_time() {
  local t
  t=$( { TIMEFORMAT='%3U %3S'; time "$@" >/dev/null 2>"$work/last.err"; } 2>&1 ) || return 1
  echo "$t" | awk '{print $1 + $2}'
}

# effect|peer name|sox effect arguments (labels as analyseplugin shows them)
peers=(
  "delay|sox echo|echo 0.8 0.9 500 0.5"
  "delay|tap_stereo_echo|ladspa tap_echo tap_stereo_echo 500 50 500 50 0 0 0 0 0 0"
  "delay|cmt fbdelay_1s|ladspa -r cmt fbdelay_1s 0.5 0.5 0.5"
  "multitap|sox echos|echos 0.8 0.7 100 0.25 200 0.3 300 0.25 400 0.2"
  "multitap|swh lcrDelay|ladspa lcr_delay_1436 lcrDelay"
  "chorus|sox chorus|chorus 0.7 0.9 55 0.4 0.25 2 -t"
  "chorus|tap_chorusflanger|ladspa tap_chorusflanger tap_chorusflanger"
  "flanger|sox flanger|flanger"
  "flanger|swh flanger|ladspa -r flanger_1191 flanger"
  "flanger|swh djFlanger|ladspa -r dj_flanger_1438 djFlanger 0 1 4 0"
  "phaser|sox phaser|phaser 0.89 0.85 1 0.24 2 -t"
  "phaser|swh lfoPhaser|ladspa -r phasers_1217 lfoPhaser"
  "reverb|sox reverb|reverb 50 50 100"
  "reverb|cmt freeverb3|ladspa cmt freeverb3"
  "reverb|caps PlateX2|ladspa caps PlateX2"
  "stereo|sox remix M/S|remix 1v0.5,2v0.5 1v0.5,2v-0.5"
  "stereo|swh matrixSpatialiser|ladspa matrix_spatialiser_1422 matrixSpatialiser"
  "filter|caps AutoFilter|ladspa -r caps AutoFilter"
  "equaliser|sox equalizer x4|equalizer 100 1q 3 equalizer 500 1q -3 equalizer 2000 1q 3 equalizer 8000 1q -3"
  "equaliser|caps EqFA4p|ladspa -r caps EqFA4p 1 100 1 3 1 500 1 -3 1 2000 1 3 1 8000 1 -3 0"
  "vocoder|swh vocoder|ladspa vocoder_1337 vocoder 16 0 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1"
  "compressor|sox compand|compand 0.01,0.2 -60,-60,-30,-20,0,-10 -5"
  "compressor|swh sc4|ladspa sc4_1882 sc4 0 10 100 -20 4 3 0 0 0"
  "gate|swh gate|ladspa -r gate_1410 gate"
  "distortion|sox overdrive|overdrive 20 20"
  "distortion|swh foverdrive|ladspa -r foverdrive_1196 foverdrive 2"
)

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
  IFS='|' read -r effect name args <<<"$entry"
  case "$args" in ladspa\ *) continue ;; esac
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
    IFS='|' read -r effect name args <<<"$entry"
    case "$args" in
      ladspa\ *)
        # ladspa [-l] [-r] MODULE [LABEL] [VALUE...] as sox takes it; the in-process bench runs a
        # one-input plug-in once per channel, as -r does.
        read -r -a words <<<"${args#ladspa }"
        while [ "${words[0]:-}" = -r ] || [ "${words[0]:-}" = -l ]; do words=("${words[@]:1}"); done
        if line=$("$work/bench_ladspa" "$block_raw" 3 4096 "$name" "${words[@]}"); then
          printf 'ladspa\t%s\t%s\t%s\n' "$round" "$effect" "$line" >>"$results"
        elif [ "$round" = 1 ]; then
          printf 'absent\t%s\t%s\t%s\n' "$effect" "$name" "$(echo "$line" | cut -f3)" >>"$results"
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
peers = {}          # effect -> name -> {round: fps}
peer_kind, chains = {}, {}
absent, block_absent, host, host_failed, programs = {}, {}, {}, {}, {}
blocks = {}         # plug-in -> block or "silence" -> {round: fps}
every = {}          # ZephDelay's factory programs: label -> {round: fps}
clock = "wall"
for line in open(path):
    f = line.rstrip("\n").split("\t")
    if f[0] == "copy": copies.append(float(f[2]))
    elif f[0] == "copyshort": copies_short.append(float(f[2]))
    elif f[0] == "sox":
        r, effect, name, k, t, c = f[1], f[2], f[3], int(f[4]), float(f[5]), float(f[6])
        net = (t - c) / k
        peers.setdefault(effect, {}).setdefault(name, {})[r] = frames / net if net > 0 else None
        peer_kind[name], chains[name] = "sox", k
    elif f[0] == "ladspa" and len(f) >= 6:
        peers.setdefault(f[2], {}).setdefault(f[3], {})[f[1]] = float(f[5])
        peer_kind[f[3]] = "ladspa"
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

rounds = max([len(r) for e in peers.values() for r in e.values()] + [len(copies)], default=0)
copy = median(copies)
copy_short = median(copies_short)
print()
print("Input: %g s stereo 44.1 kHz float (%d frames); sox copy of it %.2f s CPU. %d rounds; every figure is"
      % (seconds, frames, copy or 0.0, rounds))
print("the median over the rounds, in brackets its lowest-highest. Millions of frames per second per channel")
print("(real time = 0.044), each on the CPU time of the work's own thread (ours: %s clock)." % clock)
print("Ours: the block routine through the filter (float stereo, factory program 0 unless named, own source ->")
print("plug-in -> null sink, first %g s of the input, median of 3 passes a round)." % (block_frames / 44100))
print("Peers: LADSPA (L): run() alone in a process of ours, on the same samples in blocks of 4096, one instance")
print("per channel for a one-input plug-in, median of 3 passes a round; sox (S): the effect chained K times")
print("in one sox process on the whole input, less a plain copy run right after it, divided by K.")
print("Ours / best: per round, against the best peer (by median) of the same round.")
print()
print("Silence: the block routine on silence right after noise, at 4096, as a share of its figure on noise")
print("(1.00 or more: silence costs no more).")
print()
print("| effect | plug-in | 64 | 512 | 4096 | silence / noise | peers | best peer | ours / best at 4096 |")
print("|---|---|---|---|---|---|---|---|---|")
for effect, names in ours.items():
    plist = []
    for name, by_round in peers.get(effect, {}).items():
        plist.append((name, by_round, median(by_round.values())))
    best = max(((m, n, b) for n, b, m in plist if m), default=None)
    cells = []
    for n, b, m in plist:
        tag = "S, K=%d" % chains[n] if peer_kind[n] == "sox" else "L"
        cells.append("%s (%s) %s" % (n, tag, spread(b)))
    cells += ["%s absent (%s)" % (n, r) for n, r in absent.get(effect, [])]
    for name in names:
        b = blocks.get(name)
        if b and b.get(4096):
            ours_cells = [mfps(median(b.get(n, {}).values())) for n in (64, 512)] + [spread(b[4096])]
            sil = {r: b["silence"][r] / b[4096][r] for r in b.get("silence", {}) if r in b[4096]}
            ours_cells.append(spread(sil, 1.0, "%.2f") if sil else "-")
        else:
            ours_cells = ["absent (%s)" % block_absent.get(name, "not measured"), "", "", ""]
        ratio = "-"
        if b and b.get(4096) and best:
            per = {r: b[4096][r] / best[2][r] for r in b[4096] if best[2].get(r)}
            ratio = spread(per, 1.0, "%.2f") if per else "-"
        shown = "%s (%s)" % (name, programs[name]) if name in programs else name
        print("| %s | %s | %s | %s | %s | %s | %s | %s | %s |" % (effect, shown, *ours_cells, "; ".join(cells) or "-",
              "%s %s" % (best[1], mfps(best[0])) if best else "-", ratio))
base = blocks.get("(no plug-in)")
if base:
    print()
    print("Our source and sink connected directly (the benchmark's own cost per block): %s / %s / %s M frames/s at 64 / 512 / 4096."
          % tuple(mfps(median(base.get(n, {}).values())) for n in (64, 512, 4096)))
if every:
    delay_best = max(((median(b.values()), n) for n, b in peers.get("delay", {}).items() if median(b.values())),
                     default=None)
    print()
    print("ZephDelay's factory programs at 4096 (best delay peer %s):" % (
        "%s %s" % (delay_best[1], mfps(delay_best[0])) if delay_best else "-"))
    for label, by_round in sorted(every.items(), key=lambda kv: int(kv[0].split(":")[0])):
        ratio = ""
        if delay_best:
            best_rounds = peers["delay"][delay_best[1]]
            per = {r: v / best_rounds[r] for r, v in by_round.items() if best_rounds.get(r)}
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
