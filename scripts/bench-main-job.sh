# The main job against sox for scripts/bench.sh, sourced by it (it sets root, work, results and
# main_runs): main_job_bench runs the rounds, main_job_report prints their table.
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
