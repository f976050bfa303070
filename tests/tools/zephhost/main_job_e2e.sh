# The main job as the user starts it, scripts/run.sh: four at once in one build (the build takes
# turns and leaves the pack alone), messages with the paths as typed, and no temporary file left
# when a run is stopped by a signal; a stale one of a killed run is removed by the next.
# Sourced by host_e2e.sh where the delay is built: it runs in that script's prefix and work folder,
# on its input files (in16.wav, big-2gib.wav, rate-7999.wav, odd-size.wav), and counts through its
# check, said and frames.
export BUILD_DIR=$(dirname "$bin") ZEPH_PLUGINS="${plugins[*]}"
main_job() { (cd "$work" && bash "$root/scripts/run.sh" "$@") </dev/null; }
pids=()
for i in 1 2 3 4; do
  main_job in16.wav "job$i.wav" ZephDelay Echos >"$work/job$i.out" 2>"$work/job$i.err" &
  pids+=($!)
done
for i in 1 2 3 4; do
  wait "${pids[i - 1]}"
  rc=$?
  check "run.sh side by side $i: exit code ($rc)" test $rc -eq 0
  n=$(frames "$work/job$i.wav" || echo 0)
  check "run.sh side by side $i: output frames ($n of 44100 and more)" test "$n" -ge 44100
done
main_job rate-7999.wav job5.wav ZephDelay >"$work/job5.out" 2>"$work/job5.err"
check "run.sh names the file as typed" grep -q '^zephhost: rate-7999.wav: 7999 Hz is outside' "$work/job5.err"

# Names as Linux has them, each row in a folder of its own, all at once: name # files made
# first (NAME or NAME=old, an "old" file; "+i NAME": made immutable) # arguments # exit code #
# text of the last stderr line ("" for none) # files the folder holds afterwards, exactly
# (NAME=old: untouched; other names: a WAV of the input's frames and more; names may be paths in
# the row's folder). Messages are the
# lines of run.sh and the host; the set-up steps may say more.
odd='q"u?o*t<e>s|b\ack'
names=(
  "output differs in case from a file#in.wav Take.wav=old#-q in.wav take.wav ZephDelay Echos#0##Take.wav=old in.wav take.wav"
  "input differs in case from the file#s16.wav#S16.WAV out.wav ZephDelay#1#run.sh: S16.WAV: No such file#s16.wav"
  "characters Windows refuses#$odd.wav#-q $odd.wav $odd-out.wav ZephDelay Echos#0##$odd.wav $odd-out.wav"
  "-- ends the options#-dash.wav#-q -- -dash.wav -out.wav ZephDelay Echos#0##-dash.wav -out.wav"
  "- as the output#in.wav#in.wav - ZephDelay#1#run.sh: -: standard output is not written; name a file#in.wav"
  "- as the input#in.wav#- out.wav ZephDelay#1#run.sh: -: standard input is not read; name a file#in.wav"
  "output in no folder#in.wav#in.wav no/out.wav ZephDelay#1#run.sh: no/out.wav: the folder no does not exist#in.wav"
  "output the input by another name#in.wav#in.wav ./in.wav ZephDelay#1#run.sh: ./in.wav: is the input file itself#in.wav"
  "output immutable#in.wav out.wav=old +i out.wav#in.wav out.wav ZephDelay#1#run.sh: out.wav: cannot be replaced#in.wav out.wav=old"
  "output folder immutable#in.wav +i .#in.wav out.wav ZephDelay#1#run.sh: out.wav: cannot be written (the folder . is read-only)#in.wav"
  "output not .wav#in.wav#in.wav x.flac ZephDelay#1#zephhost: x.flac: the host writes WAV files only#in.wav"
  "many files, names as Linux has them#$odd.wav in.wav out/In.wav=old#-q -o out $odd.wav in.wav ZephDelay Echos#0##$odd.wav in.wav out/In.wav=old out/$odd.wav out/in.wav"
  "many files, one output twice#in.wav sub/in.wav#-q -o out in.wav sub/in.wav ZephDelay#1#run.sh: sub/in.wav: its output out/in.wav is also the output of in.wav; run it on its own#in.wav sub/in.wav out/in.wav"
)
immutable_ok=0
touch "$work/immutable-probe" && chattr +i "$work/immutable-probe" 2>/dev/null && immutable_ok=1
[ $immutable_ok = 0 ] || chattr -i "$work/immutable-probe"
rm -f "$work/immutable-probe"
pids=()
for i in "${!names[@]}"; do
  IFS='#' read -r name made argline want_rc want_text want_files <<<"${names[i]}"
  dir=$work/names$i
  rm -rf "$dir"
  mkdir -p "$dir/tmp"
  read -r -a words <<<"$made"
  for ((j = 0; j < ${#words[@]}; j++)); do
    w=${words[j]}
    if [ "$w" = +i ]; then
      j=$((j + 1))
      [ $immutable_ok = 0 ] || chattr +i "$dir/${words[j]}"
    elif [[ $w == *=old ]]; then
      mkdir -p "$(dirname "$dir/$w")"
      printf old >"$dir/${w%=old}"
    else
      mkdir -p "$(dirname "$dir/$w")"
      cp "$work/in16.wav" "$dir/$w"
    fi
  done
  read -r -a words <<<"$argline"
  (cd "$dir" && ZEPH_LINKS_DIR=$dir/tmp exec bash "$root/scripts/run.sh" "${words[@]}") </dev/null \
    >"$dir.out" 2>"$dir.err" &
  pids+=($!)
done
for i in "${!names[@]}"; do
  wait "${pids[i]}"
  rc=$?
  IFS='#' read -r name made argline want_rc want_text want_files <<<"${names[i]}"
  dir=$work/names$i
  if [[ $made == *+i* ]]; then
    chattr -i "$dir" "$dir"/* 2>/dev/null
    [ $immutable_ok = 1 ] || { echo "skipped: $name (chattr +i is not available here)" >&2; continue; }
  fi
  said "$name" "$rc" "$want_rc" "$want_text" "$dir.err" run.sh
  rmdir "$dir/tmp"
  check "$name: link folder removed" test $? -eq 0
  read -r -a words <<<"$want_files"
  held=$(cd "$dir" && find . -mindepth 1 ! -type d | sed 's|^\./||' | sort)
  check "$name: the folder holds exactly $want_files ($(tr '\n' ' ' <<<"$held"))" \
    test "$held" = "$(printf '%s\n' "${words[@]%=old}" | sort)"
  for w in "${words[@]}"; do
    if [[ $w == *=old ]]; then
      check "$name: ${w%=old} untouched" test "$(cat "$dir/${w%=old}")" = old
    else
      n=$(frames "$dir/$w" || echo 0)
      check "$name: $w frames ($n of 44100 and more)" test "$n" -ge 44100
    fi
  done
done

# The default source and the system's parser give the same file.
main_job -q --source parser in16.wav job1-parser.wav ZephDelay Echos >/dev/null 2>&1
check "own source and parser give the same output" cmp -s "$work/job1.wav" "$work/job1-parser.wav"

# A chain runs in one graph, in order: the same file as the second plug-in run on the first's.
second=$(printf '%s\n' "${plugins[@]}" | grep -qx ZephReverb && echo ZephReverb || echo ZephDelay)
main_job -q job1.wav chain-step.wav "$second" 1 >/dev/null 2>"$work/chain.err"
main_job in16.wav chain.wav ZephDelay Echos "$second" 1 >"$work/chain.out" 2>>"$work/chain.err"
check "chain: exit code" test $? -eq 0
check "chain: both plug-ins in order" grep -q "^in16.wav -> chain.wav: ZephDelay (program \"Echos\") -> $second (" \
  "$work/chain.out"
check "chain: the second runs on the first's output" cmp -s "$work/chain.wav" "$work/chain-step.wav"

# --set through the plug-in's own parsing, applied after the program, saved by --save-fxp; the
# saved file loaded with -f gives the same output, and its Delay words are 250 ms / 1000 ms.
main_job in16.wav set.wav ZephDelay Echos --set Delay="250 ms" --set 'Gain[1]=-3' --save-fxp saved.fxp \
  >"$work/set.out" 2>"$work/set.err"
check "--set: exit code" test $? -eq 0
check "--set: the summary gives the values" grep -q 'program "Echos"; Delay 250.0/250.0; Gain\[1\] -3.0)' "$work/set.out"
check "--set: changes the output" test -n "$(cmp "$work/set.wav" "$work/job1.wav" 2>&1)"
check "--save-fxp: said" grep -q "ZephDelay's program -> saved.fxp" "$work/set.out"
words() { python3 -c 'import struct,sys; b=open(sys.argv[1],"rb").read(); print(" ".join("%.6f" % v for v in struct.unpack("<17f", b[64:64+68])))' "$1"; }
check "--save-fxp: the Delay and Gain words" test "$(words "$work/saved.fxp" | cut -d' ' -f1,2,5,6)" = \
  "0.500000 0.400000 0.250000 0.250000"
main_job -q in16.wav fromfxp.wav ZephDelay -f saved.fxp >/dev/null 2>&1
check "--save-fxp: loaded with -f gives the same output" cmp -s "$work/set.wav" "$work/fromfxp.wav"
main_job --save-fxp alone.fxp ZephDelay Echos --set Delay="250 ms" --set 'Gain[1]=-3' >/dev/null 2>&1
check "--save-fxp without files writes the same program" cmp -s "$work/saved.fxp" "$work/alone.fxp"
main_job --params ZephDelay >"$work/params.out" 2>&1
check "--params: the Delay row" grep -Eq '^  Delay +number +2 +[0-9.]+ \.\. 1000 +500.0/500.0$' "$work/params.out"
check "--params: the factory programs" grep -q '^   3  Echos: Gain 0.0/0.0, Mix 35.0/35.0, Delay 300.0/300.0' \
  "$work/params.out"

# Many files in one call: each output as a single run makes it, a failure in one stops none of
# the others and sets the exit status, one summary line.
rm -rf "$work/many"
main_job -o many in16.wav rate-7999.wav odd-size.wav ZephDelay Echos >"$work/many.out" 2>"$work/many.err"
check "many files: exit code" test $? -eq 1
check "many files: the good ones as single runs" cmp -s "$work/many/in16.wav" "$work/job1.wav"
main_job -q odd-size.wav odd-single.wav ZephDelay Echos >/dev/null 2>&1
check "many files: the second good one" cmp -s "$work/many/odd-size.wav" "$work/odd-single.wav"
check "many files: no output for the failed one" test ! -e "$work/many/rate-7999.wav"
check "many files: the failure named" grep -q '^zephhost: rate-7999.wav: 7999 Hz is outside' "$work/many.err"
check "many files: one summary line" test "$(grep -c ' files -> ' "$work/many.out")" -eq 1
check "many files: the summary" grep -q '^3 files -> many: 2 written, 1 failed' "$work/many.out"
check "many files: no temporary file" test -z "$(ls "$work/many" | grep '\.part[0-9]')"

# until_made PATTERN: waits until a file of the work folder matches PATTERN, as the host's temporary
# file appears (at most two minutes; the test's own timeout is the real limit).
until_made() {
  for _ in $(seq 600); do
    ls "$work" | grep -q "$1" && return
    sleep 0.2
  done
}
printf old >"$work/term.wav"
: >"$work/term.wav.part4000000000" # stale: nobody holds it
: >"$work/term.wav.partial"        # not ours
# (A background job's SIGINT is ignored from the start, so only the terminal's Ctrl+C sends
# one; SIGTERM is what timeout, kill and service managers send.)
for how in "SIGTERM to run.sh" "SIGTERM to its process group"; do
  setsid bash -c 'cd "$1" && exec bash "$2/scripts/run.sh" big-2gib.wav term.wav none' _ "$work" "$root" \
    </dev/null >"$work/term.out" 2>"$work/term.err" &
  job=$!
  until_made "^term\.wav\.part$job\$"
  check "$how: stale temporary file removed at the start" test ! -e "$work/term.wav.part4000000000"
  case "$how" in
  *group*) kill -TERM -- "-$job" ;;
  *) kill -TERM "$job" ;;
  esac
  wait "$job"
  rc=$?
  check "$how: exit code ($rc)" test $rc -ge 128
  check "$how: no temporary file" test -z "$(ls "$work" | grep '^term\.wav\.part[0-9]')"
  check "$how: old output kept" test "$(cat "$work/term.wav")" = old
done
check "another file of the same stem kept" test -e "$work/term.wav.partial"

# SIGINT (a wrapper's Ctrl+C) stops the host also when it was started with SIGINT ignored, as a
# script's background command is: a non-zero exit, one line, and no file.
bash -c 'trap "" INT && cd "$1" && exec "$2/scripts/wine-run.sh" ./zephhost.exe -q "$3" "$4" none \
  --shown-input big-2gib.wav' _ "$bin" "$root" "$(win "$work/big-2gib.wav")" "$(win "$work/ctrlc.wav")" \
  </dev/null >"$work/ctrlc.out" 2>"$work/ctrlc.err" &
job=$!
until_made '^ctrlc\.wav\.part'
kill -INT "$job"
wait "$job"
said "SIGINT ignored at the start" $? 1 "interrupted; nothing was written" "$work/ctrlc.err"
check "SIGINT ignored at the start: no file" test -z "$(ls "$work" | grep '^ctrlc\.wav')"

# A run keeps the prefix warm for the next one (its keeper, tools/zephhost/stay_warm.h), and
# neither the keeper nor the desktop and the server it holds keep the run's output open: a
# caller that reads a run through a pipe sees its end when the run ends. From a stopped prefix,
# so that this run starts all three.
stop_prefix() { # the prefix's server stopped, and ended
  WINEPREFIX=$ZEPH_WINEPREFIX wineserver -k >/dev/null 2>&1 </dev/null
  WINEPREFIX=$ZEPH_WINEPREFIX wineserver -w >/dev/null 2>&1 </dev/null
}
holders() { # holders FILE...: the processes that have one of the files open
  local p fd want
  for p in /proc/[0-9]*; do
    for fd in "$p"/fd/*; do
      for want in "$@"; do [ ! "$fd" -ef "$want" ] || echo "${p#/proc/} $(<"$p/comm")"; done
    done
  done 2>/dev/null
}
stop_prefix
main_job -q in16.wav warm1.wav ZephDelay Echos >"$work/warm.out" 2>"$work/warm.err"
check "keeper: first run's exit code" test $? -eq 0
keeper=
read -r keeper <"$ZEPH_WINEPREFIX/zeph-keeper.pid"
check "keeper: runs after the run" test "$(cat "/proc/${keeper:-0}/comm" 2>/dev/null)" = zephhost.exe
held=$(holders "$work/warm.out" "$work/warm.err" "$work/warm1.wav" | tr '\n' ' ')
check "keeper: no process holds the run's output ($held)" test -z "$held"
main_job -q in16.wav warm2.wav ZephDelay Echos >"$work/warm.out" 2>"$work/warm.err"
check "keeper: second run's exit code" test $? -eq 0
check "keeper: the second run keeps the first one's" test "$(cat "$ZEPH_WINEPREFIX/zeph-keeper.pid")" = "$keeper"
check "keeper: the output as without one" cmp -s "$work/warm2.wav" "$work/job1.wav"
stop_prefix
rm -f "$ZEPH_WINEPREFIX/zeph-keeper.pid"
ZEPH_STAY_WARM=0 main_job -q in16.wav warm3.wav ZephDelay Echos >/dev/null 2>&1
check "keeper: ZEPH_STAY_WARM=0 runs without one" test ! -e "$ZEPH_WINEPREFIX/zeph-keeper.pid"
check "keeper: ZEPH_STAY_WARM=0, the same output" cmp -s "$work/warm3.wav" "$work/job1.wav"
