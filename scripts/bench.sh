#!/usr/bin/env bash
# Benchmark of the plug-ins against their closest open peers (not part of the tests). Installs
# sox and the LADSPA packages, builds, registers the plug-ins, makes a seeded input of pink noise
# and a swept sine (stereo, 44.1 kHz, 32-bit float) and prints one table, all measured in this run:
#   - each plug-in's block routine, frames per second per channel, float stereo, factory program
#     0, blocks of 64, 512 and 4096 frames (tools/bench_blocks, median of several runs);
#   - the peers as whole sox processes on the same input, CPU time net of a plain sox copy of it;
#   - the ratio of each plug-in to its best peer;
#   - each plug-in's block routine on silence right after noise against the same on noise;
#   - the host's whole-graph time with and without a plug-in, on the input and on a short one;
#     their difference is the cost per frame, free of Wine's start-up, set against the block
#     routine (the plug-in's added cost in the graph) and against a plain sox copy (the host's).
#   BENCH_SECONDS  input length (default 300)   BENCH_RUNS  runs per measurement (default 5)
#   BENCH_SHORT_SECONDS  the short input's length (default 30)
#   BUILD_DIR      build folder (default <repo>/build)
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/apt.sh"
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export BUILD_DIR=${BUILD_DIR:-$root/build}
seconds=${BENCH_SECONDS:-300}
runs=${BENCH_RUNS:-5}
short_seconds=${BENCH_SHORT_SECONDS:-30}

peer_packages=(sox ladspa-sdk swh-plugins tap-plugins caps cmt python3 bc)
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

win_path() { WINEPREFIX=$ZEPH_WINEPREFIX WINEDEBUG=-all winepath -w "$1" 2>/dev/null; }
# median_cpu CMD...: median CPU time (user + system) of $runs runs of a single-threaded process,
# which other load on the machine disturbs far less than wall time.
median_cpu() {
  local times=() t
  for _ in $(seq "$runs"); do
    t=$( { TIMEFORMAT='%3U %3S'; time "$@" >/dev/null 2>"$work/last.err"; } 2>&1 ) || return 1
    times+=("$(echo "$t" | awk '{print $1 + $2}')")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

# cpu_wall CMD...: "CPU WALL" seconds of one run (CPU: user + system of every thread).
cpu_wall() {
  local t
  t=$( { TIMEFORMAT='%3U %3S %3R'; time "$@" >/dev/null 2>"$work/last.err"; } 2>&1 ) || return 1
  echo "$t" | awk '{print $1 + $2, $3}'
}

# --- peers: whole sox processes, net of a plain copy -------------------------------------------
sox_run() { sox -q -V1 "$input" -t wav -e floating-point -b 32 /dev/null "$@"; }
sox_short() { sox -q -V1 "$short_input" -t wav -e floating-point -b 32 /dev/null; }
echo "timing a plain sox copy" >&2
copy=$(median_cpu sox_run)
printf 'copy\t-\t%s\n' "$copy" >>"$results"
printf 'copyshort\t-\t%s\n' "$(median_cpu sox_short)" >>"$results"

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
for entry in "${peers[@]}"; do
  IFS='|' read -r effect name args <<<"$entry"
  echo "timing $name" >&2
  # shellcheck disable=SC2086
  if t=$(median_cpu sox_run $args); then
    printf 'peer\t%s\t%s\t%s\n' "$effect" "$name" "$t" >>"$results"
  else
    reason=$(grep -m1 -v 'header will be wrong' "$work/last.err" | tr '\t' ' ' || true)
    printf 'absent\t%s\t%s\t%s\n' "$effect" "$name" "${reason:-does not load}" >>"$results"
  fi
done

# --- our block routines -------------------------------------------------------------------------
if [ -f "$bin/bench_blocks.exe" ]; then
  echo "timing the plug-ins' block routines" >&2
  (cd "$bin" && "$root/scripts/wine-run.sh" ./bench_blocks.exe --runs "$runs" --seconds 30 \
    "$(win_path "$input")") >"$work/blocks.tsv" 2>"$work/blocks.err" || true
  sed 's/^/block\t/' "$work/blocks.tsv" >>"$results"
fi

# --- the host's whole graph, with and without a plug-in, long and short input ------------------
# The four runs of a round follow each other, so that the load of the machine falls on all alike.
if [ -f "$bin/zephhost.exe" ]; then
  win_out=$(win_path "$work/host-out.wav")
  host() { (cd "$bin" && "$root/scripts/wine-run.sh" ./zephhost.exe -q "$1" "$win_out" "$2"); }
  declare -A win_of=([long]=$(win_path "$input") [short]=$(win_path "$short_input"))
  echo "timing the host graph with no plug-in and with ZephDelay, ${seconds} s and ${short_seconds} s" >&2
  for _ in $(seq "$runs"); do
    for plugin in none ZephDelay; do
      for length in long short; do
        if t=$(cpu_wall host "${win_of[$length]}" "$plugin"); then
          printf 'host\t%s\t%s\t%s\n' "$plugin" "$length" "${t// /$'\t'}" >>"$results"
        else
          printf 'hostfail\t%s\t%s\n' "$plugin" "$(head -1 "$work/last.err" | tr '\t' ' ')" >>"$results"
        fi
      done
    done
  done
  rm -f "$work/host-out.wav"
fi

python3 - "$results" "$frames" "$seconds" "$short_frames" <<'EOF'
import sys
path, frames, seconds, short_frames = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4])
ours = {  # effect -> plug-ins
    "delay": ["ZephDelay"], "multitap": ["ZephMultiTap"], "chorus": ["ZephChorus"],
    "flanger": ["ZephFlanger", "AmbrotFlanger"], "phaser": ["ZephPhaser"], "reverb": ["ZephReverb"],
    "stereo": ["ZephStereo"], "filter": ["ZephFilter"], "equaliser": ["ZephParamEQ"],
    "vocoder": ["AmbrotVocoder"], "compressor": ["ZephCompressor"], "gate": ["ZephGate"],
    "distortion": ["PyrelDistortion"],
}
copy = copy_short = None
peers, absent, blocks, block_absent, host, host_failed, programs = {}, {}, {}, {}, {}, {}, {}
for line in open(path):
    f = line.rstrip("\n").split("\t")
    if f[0] == "copy": copy = float(f[2])
    elif f[0] == "copyshort": copy_short = float(f[2])
    elif f[0] == "peer": peers.setdefault(f[1], []).append((f[2], float(f[3])))
    elif f[0] == "absent": absent.setdefault(f[1], []).append((f[2], f[3]))
    elif f[0] == "block" and len(f) >= 4:
        if f[2] == "absent": block_absent[f[1]] = f[3]
        elif f[2] == "silence": blocks.setdefault(f[1], {})["silence"] = float(f[3])
        else:
            blocks.setdefault(f[1], {})[int(f[2])] = float(f[3])
            if len(f) >= 5: programs[f[1]] = f[4]
    elif f[0] == "host": host.setdefault((f[1], f[2]), []).append((float(f[3]), float(f[4])))
    elif f[0] == "hostfail": host_failed[f[1]] = f[2]

def median(values):
    v = sorted(values)
    return v[(len(v) - 1) // 2] if v else None

def mfps(v): return "-" if v is None else ("%.1f" % (v / 1e6))
print()
print("Input: %g s stereo 44.1 kHz float (%d frames); sox copy of it %.2f s CPU." % (seconds, frames, copy))
print("Throughput in millions of frames per second per channel (real time = 0.044).")
print("Ours: the block routine through the filter (float stereo, factory program 0 unless named, own source ->")
print("plug-in -> null sink, median wall time); peers: whole sox processes, median CPU time net of the plain copy.")
print()
print("Silence: the block routine on silence right after noise, at 4096, as a share of its figure on noise")
print("(1.00 or more: silence costs no more).")
print()
print("| effect | plug-in | 64 | 512 | 4096 | silence / noise | peers (sox process, net of copy) | best peer | ours / best at 4096 |")
print("|---|---|---|---|---|---|---|---|---|")
for effect, names in ours.items():
    plist = []
    for name, t in peers.get(effect, []):
        net = t - copy
        plist.append((name, frames / net if net > 0.005 else None))
    best = max(((v, n) for n, v in plist if v), default=None)
    cells = ["%s %s" % (n, mfps(v) if v else "below copy noise") for n, v in plist]
    cells += ["%s absent (%s)" % (n, r) for n, r in absent.get(effect, [])]
    for name in names:
        b = blocks.get(name)
        if b:
            ours_cells = [mfps(b.get(n)) for n in (64, 512, 4096)]
            ours_cells.append("%.2f" % (b["silence"] / b[4096]) if b.get("silence") and b.get(4096) else "-")
        else:
            ours_cells = ["absent (%s)" % block_absent.get(name, "not measured"), "", "", ""]
        ratio = "%.2f" % (b[4096] / best[0]) if b and best and b.get(4096) else "-"
        shown = "%s (%s)" % (name, programs[name]) if name in programs else name
        print("| %s | %s | %s | %s | %s | %s | %s | %s | %s |" % (effect, shown, *ours_cells, "; ".join(cells) or "-",
              "%s %s" % (best[1], mfps(best[0])) if best else "-", ratio))
base = blocks.get("(no plug-in)")
if base:
    print()
    print("Our source and sink connected directly (the samples' own cost): %s / %s / %s M frames/s at 64 / 512 / 4096."
          % tuple(mfps(base.get(n)) for n in (64, 512, 4096)))
print()
for name, why in host_failed.items():
    print("Host with %s failed: %s" % (name, why))
cells = {k: (median(c for c, _ in v), median(w for _, w in v)) for k, v in host.items()}
span = frames - short_frames
if span <= 0:
    print("Host graph: the cost per frame needs BENCH_SECONDS longer than BENCH_SHORT_SECONDS.")
elif all(k in cells for k in (("none", "long"), ("none", "short"), ("ZephDelay", "long"), ("ZephDelay", "short"))):
    print("Host whole graph (zephhost, whole process incl. Wine start; median CPU / wall time, %d rounds):" % len(host[("none", "long")]))
    for k in ("none", "ZephDelay"):
        print("  %-10s %g s: %.2f / %.2f s   %g s: %.2f / %.2f s" % (k, seconds, *cells[(k, "long")],
              short_frames / 44100, *cells[(k, "short")]))
    # Cost per frame: the long input's time less the short one's, which cancels the start-up.
    per_frame = {k: (cells[(k, "long")][0] - cells[(k, "short")][0]) / span for k in ("none", "ZephDelay")}
    added = per_frame["ZephDelay"] - per_frame["none"]
    print("  per frame (CPU, long less short): none %.1f ns, ZephDelay %.1f ns; the plug-in adds %.1f ns"
          % (per_frame["none"] * 1e9, per_frame["ZephDelay"] * 1e9, added * 1e9))
    b = blocks.get("ZephDelay", {}).get(4096)
    if b:
        print("  ZephDelay's added cost in the graph / its block routine at 4096 (%.1f ns a frame): %.2f (goal: 1.5 at most)"
              % (1e9 / b, added * b))
    if copy is not None and copy_short is not None and copy > copy_short:
        copy_frame = (copy - copy_short) / span
        print("  host with none / plain sox copy, per frame (%.1f ns a frame): %.2f (goal: 3 at most)"
              % (copy_frame * 1e9, per_frame["none"] / copy_frame))
EOF
