#!/usr/bin/env bash
# End-to-end runs of zephhost, as the main job runs it: the plug-ins registered with regsvr32 in a
# Wine prefix of this test's own, then short 16-bit and float files through each plug-in in
# Wine's filter graph, and the host's refusals of bad input.
#   host_e2e.sh SOURCE_ROOT BIN_DIR [PLUGIN...]
set -uo pipefail
root=$1
bin=$2
shift 2
plugins=("$@")
work=$bin/host_e2e
rm -rf "$work"
mkdir -p "$work"
export ZEPH_WINEPREFIX=$(dirname "$bin")/wineprefix-host
log=$work/wine.log
# Every Wine process here writes to files: a server started by it must not hold ctest's pipes.
"$root/scripts/make-prefix.sh" "$ZEPH_WINEPREFIX" >"$log" 2>&1 </dev/null
trap 'WINEPREFIX=$ZEPH_WINEPREFIX wineserver -k >/dev/null 2>&1 </dev/null' EXIT
run() { (cd "$bin" && "$root/scripts/wine-run.sh" "$@") </dev/null; }
win() { WINEPREFIX=$ZEPH_WINEPREFIX WINEDEBUG=-all winepath -w "$1" 2>/dev/null </dev/null; }

passed=0
failed=0
check() { # check NAME CONDITION...
  local name=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $name" >&2
  fi
}

python3 - "$work" <<'PY'
import math, struct, sys, wave
work = sys.argv[1]
def tone(n, rate, ch):
    out = []
    for i in range(n):
        env = 1.0 if (i // (rate // 8)) % 2 == 0 else 0.0
        v = 0.5 * env * math.sin(2 * math.pi * 440 * i / rate)
        out.extend([v] * ch)
    return out
with wave.open(work + "/in16.wav", "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(44100)
    w.writeframes(b"".join(struct.pack("<h", int(v * 32767)) for v in tone(44100, 44100, 2)))
samples = tone(24000, 48000, 1)
data = struct.pack("<%df" % len(samples), *samples)
fmt = struct.pack("<HHIIHHH", 3, 1, 48000, 48000 * 4, 4, 32, 0)
body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
open(work + "/infloat.wav", "wb").write(b"RIFF" + struct.pack("<I", len(body)) + body)
def fxp(pid, words):
    prog = struct.pack("<%df" % words, *([0.5] * words))
    name = b"DirectX export".ljust(28, b"\0")
    head = b"CcnK" + struct.pack(">I", 0) + b"FPCh" + struct.pack(">I", 1) + pid + struct.pack(">II", 1, words)
    return head + name + struct.pack(">I", len(prog) + 28) + struct.pack("<I", 1) + prog + name[:24]
open(work + "/delay.fxp", "wb").write(fxp(b"ZDly", 17))
open(work + "/chorus.fxp", "wb").write(fxp(b"ZChr", 8))
with wave.open(work + "/in8.wav", "wb") as w:
    w.setnchannels(1); w.setsampwidth(1); w.setframerate(8000)
    w.writeframes(bytes([128]) * 800)
PY

# frames FILE: data-chunk frames of a 16-bit or float WAV; nothing when it is not one.
frames() {
  python3 - "$1" <<'PY'
import struct, sys
b = open(sys.argv[1], "rb").read()
if b[:4] != b"RIFF" or b[8:12] != b"WAVE": sys.exit(1)
pos, align, nbytes = 12, None, None
while pos + 8 <= len(b):
    cid, size = b[pos:pos + 4], struct.unpack("<I", b[pos + 4:pos + 8])[0]
    if cid == b"fmt ": align = struct.unpack("<H", b[pos + 20:pos + 22])[0]
    if cid == b"data": nbytes = min(size, len(b) - pos - 8)
    pos += 8 + size + (size & 1)
if not align or nbytes is None: sys.exit(1)
print(nbytes // align)
PY
}

register() { run regsvr32 /s "$1.dll" >>"$log" 2>&1; }
for name in "${plugins[@]}"; do
  check "regsvr32 $name" register "$name"
done
run ./zephhost.exe --list 2>>"$log" | tr -d '\r' >"$work/list.txt"
for name in "${plugins[@]}"; do
  check "--list shows $name" grep -qx "$name" "$work/list.txt"
  for input in in16:44100 infloat:24000; do
    file=${input%%:*}
    in_frames=${input##*:}
    out=$work/$name-$file.wav
    run ./zephhost.exe -q "$(win "$work/$file.wav")" "$(win "$out")" "$name" 0 >"$work/$name-$file.log" 2>&1
    rc=$?
    check "$name $file exit code ($rc)" test $rc -eq 0
    n=$(frames "$out" || echo 0)
    check "$name $file output frames ($n of $in_frames)" test "${n:-0}" -ge "$in_frames"
  done
done

# Refusals: one line on stderr, a non-zero exit, no output file and no temporary file left.
first=${plugins[0]:-ZephDelay}
refuse() { # refuse NAME EXPECTED-TEXT ARGS...
  local name=$1 expected=$2
  shift 2
  rm -f "$work/refused.wav"
  run ./zephhost.exe -q "$@" >"$work/refused.out" 2>"$work/refused.err"
  local rc=$?
  check "$name: exit code" test $rc -ne 0
  check "$name: says \"$expected\"" grep -q "$expected" "$work/refused.err"
  check "$name: one line" test "$(wc -l <"$work/refused.err")" -eq 1
  check "$name: no output" test ! -e "$work/refused.wav"
  check "$name: no temporary file" test -z "$(ls "$work" | grep '\.part')"
}
refuse "8-bit input" "8-bit PCM is not supported" "$(win "$work/in8.wav")" "$(win "$work/refused.wav")" "$first"
refuse "missing input" "zephhost: " "$(win "$work/none.wav")" "$(win "$work/refused.wav")" "$first"
refuse "not a WAV" "not a WAV file" "$(win "$work/list.txt")" "$(win "$work/refused.wav")" "$first"
refuse "unknown plug-in" "no plug-in named" "$(win "$work/in16.wav")" "$(win "$work/refused.wav")" NoSuchPlugin
if [ ${#plugins[@]} -gt 0 ]; then
  refuse "unknown program" "has no factory program" "$(win "$work/in16.wav")" "$(win "$work/refused.wav")" "$first" 99
fi

# A write that fails half way (a file-size limit stands in for a full disk): one line, no output,
# no temporary file. The Wine server already runs, so the limit binds only the host.
if [ ${#plugins[@]} -gt 0 ]; then
  full() { (trap '' XFSZ; ulimit -f 64; run ./zephhost.exe "$@"); }
  rm -f "$work/refused.wav"
  full -q "$(win "$work/in16.wav")" "$(win "$work/refused.wav")" "$first" >"$work/full.out" 2>"$work/full.err"
  rc=$?
  check "failed write: exit code" test $rc -ne 0
  check "failed write: one line" test "$(wc -l <"$work/full.err")" -eq 1
  check "failed write: no output" test ! -e "$work/refused.wav"
  check "failed write: no temporary file" test -z "$(ls "$work" | grep '\.part')"
fi

# Effect-program files, where the delay is built: its own loads, another plug-in's is refused.
if printf '%s\n' "${plugins[@]}" | grep -qx ZephDelay; then
  run ./zephhost.exe -q "$(win "$work/in16.wav")" "$(win "$work/fxp.wav")" ZephDelay -f "$(win "$work/delay.fxp")" \
    >"$work/fxp.log" 2>&1
  check "ZephDelay takes its own .fxp" test $? -eq 0
  refuse "another plug-in's .fxp" "belongs to another plug-in" "$(win "$work/in16.wav")" "$(win "$work/refused.wav")" \
    ZephDelay -f "$(win "$work/chorus.fxp")"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
