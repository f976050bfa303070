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
. "$root/scripts/win-path.sh"
win() { win_path "$1"; }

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
# said NAME RC WANT-RC WANT-TEXT ERR [run.sh]: the exit code, and the messages in ERR: the last
# line has WANT-TEXT and is the only one, or there is none for an empty WANT-TEXT. With "run.sh",
# the messages are the lines of run.sh and the host (the set-up steps may say more).
said() {
  local name=$1 rc=$2 want_rc=$3 want_text=$4 err=$5 lines=$5 last
  check "$name: exit code ($rc)" test "$rc" -eq "$want_rc"
  if [ "${6:-}" = run.sh ]; then
    lines=$err.said
    tr -d '\r' <"$err" | grep -E '^(run\.sh|zephhost): ' >"$lines"
  fi
  last=$(tr -d '\r' <"$lines" | tail -1)
  if [ -n "$want_text" ]; then
    check "$name: says \"$want_text\" ($last)" grep -qF -- "$want_text" <<<"$last"
    check "$name: one line" test "$(wc -l <"$lines")" -eq 1
    check "$name: names no Z: path" test -z "$(grep -F 'Z:\' "$err")"
  else
    check "$name: no message ($last)" test ! -s "$lines"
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
fmt = struct.pack("<HHIIHH", 1, 1, 8000, 16000, 2, 12)
body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", 1600) + bytes(1600)
open(work + "/in12.wav", "wb").write(b"RIFF" + struct.pack("<I", len(body)) + body)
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
  check "$name: no temporary file" test -z "$(ls "$work" | grep '\.part[0-9]')"
}
refuse "12-bit input" "12-bit PCM is not supported" "$(win "$work/in12.wav")" "$(win "$work/refused.wav")" "$first"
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
  check "failed write: no temporary file" test -z "$(ls "$work" | grep '\.part[0-9]')"
fi

# Files the system's parser mishandles, odd sizes and rates, non-finite samples, files that are
# not files: one row each, with the exit code, a text of the message line and the output's frames
# (what the input holds, plus the plug-in's tail where there is one). Large files are sparse.
python3 - "$work" <<'PY'
import math, os, struct, sys
work = sys.argv[1]
def fmt(ch, rate, tag=1, bits=16):
    align = ch * bits // 8
    return b"fmt " + struct.pack("<IHHIIHH", 16, tag, ch, rate, rate * align, align, bits)
def riff(chunks, size=None):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body) if size is None else size) + body
def pcm(n, ch):
    return b"".join(struct.pack("<h", int(8000 * math.sin(i / 7.0))) for i in range(n * ch))
def data(payload, declared=None):
    pad = b"\0" if len(payload) & 1 else b""
    return b"data" + struct.pack("<I", len(payload) if declared is None else declared) + payload + pad
def write(name, blob):
    open(os.path.join(work, name), "wb").write(blob)
def sparse(name, head, total):
    with open(os.path.join(work, name), "wb") as f:
        f.write(head)
        f.truncate(total)
write("fmt-after-data.wav", riff([data(pcm(4410, 1)), fmt(1, 44100)]))
write("odd-size.wav", riff([fmt(1, 44100), data(pcm(4410, 1) + b"\x01")]))
write("riff-size-wrong.wav", riff([fmt(2, 44100), data(pcm(2205, 2))], size=0xFFFFFFF0))
write("rate-7999.wav", riff([fmt(1, 7999), data(pcm(800, 1))]))
floats = [0.25 * math.sin(i / 5.0) for i in range(4800 * 2)]
floats[2 * 100 + 1] = float("nan")
floats[2 * 3000] = float("inf")
write("nan.wav", riff([fmt(2, 48000, 3, 32), data(struct.pack("<%df" % len(floats), *floats))]))
# 2^31 + 4096 bytes of 16-bit stereo (536871936 frames), and 2.2 GB of it.
for name, n in (("big-2gib.wav", (1 << 31) + 4096), ("big-2g2.wav", 2200000000 // 4 * 4)):
    head = riff([fmt(2, 44100), b"data" + struct.pack("<I", n)], size=36 + n)
    sparse(name, head, len(head) + n)
# Past 4 GiB: the data chunk's size field wrapped round to 4096.
head = riff([fmt(2, 44100), b"data" + struct.pack("<I", 4096)], size=36 + 4096)
sparse("big-4gib.wav", head, len(head) + (1 << 32) + 4096)
os.mkfifo(os.path.join(work, "fifo.wav"))
os.mkdir(os.path.join(work, "folder.fxp"))
os.symlink("in16.wav", os.path.join(work, "link-to-input.wav"))
PY

# finite FILE: 0 when every float sample of the data chunk is finite.
finite() {
  python3 - "$1" <<'PY'
import math, struct, sys
b = open(sys.argv[1], "rb").read()
at = b.index(b"data") + 8
n = struct.unpack("<I", b[at - 4:at])[0] // 4
sys.exit(0 if all(math.isfinite(v) for v in struct.unpack("<%df" % n, b[at:at + 4 * n])) else 1)
PY
}

delay=$(printf '%s\n' "${plugins[@]}" | grep -qx ZephDelay && echo ZephDelay || true)
# name | exit code | text of the last stderr line ("" for none) | frames the input holds (the
# output has at least these, exactly these without a plug-in; - for no output) | arguments
# (IN and OUT stand for the files in $work; a row with a plug-in runs only where it is built).
cases=(
  "fmt after data|0||4410|fmt-after-data.wav OUT PLUGIN Echos"
  "fmt after data, parser forced|1|came through the system's WAVE parser; nothing was written (try --source own)|-|fmt-after-data.wav OUT PLUGIN Echos --source parser"
  "odd data size|0||4410|odd-size.wav OUT PLUGIN Echos"
  "odd data size, no plug-in|0||4410|odd-size.wav OUT none"
  "RIFF size wrong|0||2205|riff-size-wrong.wav OUT PLUGIN"
  "2 GiB, parser forced|1|cannot read files of 2 GiB and more|-|big-2gib.wav OUT none --source parser"
  "past 4 GiB|1|past the 4 GiB a WAV header can describe|-|big-4gib.wav OUT none"
  "NaN and infinity|0|2 NaN or infinite samples, the first at frame 100; the plug-in took them as 0|4800|nan.wav OUT PLUGIN"
  "NaN and infinity, no plug-in|0|2 NaN or infinite samples, the first at frame 100; written as 0|4800|nan.wav OUT none"
  "rate 7999 Hz|1|7999 Hz is outside the sample rates the plug-ins take (8000..384000 Hz)|-|rate-7999.wav OUT PLUGIN"
  "a FIFO as input|1|fifo.wav: not a regular file|-|fifo.wav OUT PLUGIN"
  "a folder as .fxp|1|folder.fxp: not a regular file|-|in16.wav OUT PLUGIN -f folder.fxp"
  "output a link to the input|1|is the input file itself|-|in16.wav link-to-input.wav PLUGIN"
  "empty program|1|has no factory program named \"\"|-|in16.wav OUT PLUGIN ''"
  "16-bit through the system's parser|0||44100|in16.wav OUT PLUGIN Echos --source parser"
  "--set an unknown parameter|1|ZephDelay has no parameter named \"Dly\" (try --params ZephDelay)|-|in16.wav OUT PLUGIN --set Dly=3"
  "--set a text that is no number|1|ZephDelay: Delay: \"soon\" is not a number|-|in16.wav OUT PLUGIN --set Delay=soon"
  "--set a channel past the last|1|ZephDelay: Delay has channels 0..1|-|in16.wav OUT PLUGIN --set Delay[2]=3"
  "--set a switch|1|ZephDelay: Output: a switch takes on or off, not \"loud\"|-|in16.wav OUT PLUGIN --set Output=loud"
  "a chain's second plug-in unknown|1|no plug-in named \"NoSuch\" is registered|-|in16.wav OUT -p PLUGIN -p NoSuch"
)
if [ "${ZEPH_E2E_BIG:-0}" = 1 ]; then # whole 2 GiB and 2.2 GB runs: a minute or more each
  cases+=("2 GiB in full|0||536871936|big-2gib.wav OUT none"
    "2.2 GB in full|0||550000000|big-2g2.wav OUT PLUGIN Echos")
fi
for row in "${cases[@]}"; do
  IFS='|' read -r name want_rc want_text want_frames argline <<<"$row"
  case "$argline" in *PLUGIN*) [ -n "$delay" ] || continue ;; esac
  out=$work/case.wav
  rm -f "$out"
  eval "words=($argline)"
  args=()
  for w in "${words[@]}"; do
    case "$w" in
    OUT) args+=("$(win "$out")" --shown-output case.wav) ;;
    PLUGIN) args+=("$delay") ;;
    *.wav | *.fxp) args+=("$(win "$work/$w")") ;;
    *) args+=("$w") ;;
    esac
  done
  # Messages name the files as typed, as run.sh has them do.
  args+=(--shown-input "${words[0]}")
  [ "${words[1]}" = OUT ] || args+=(--shown-output "${words[1]}")
  for ((i = 0; i < ${#words[@]}; i++)); do [ "${words[i]}" != -f ] || args+=(--shown-fxp "${words[i + 1]}"); done
  run ./zephhost.exe -q "${args[@]}" >"$work/case.out" 2>"$work/case.err"
  said "$name" $? "$want_rc" "$want_text" "$work/case.err"
  check "$name: no temporary file" test -z "$(ls "$work" | grep '\.part[0-9]')"
  if [ "$want_frames" = - ]; then
    check "$name: no output" test ! -e "$out"
    continue
  fi
  n=$(frames "$out" || echo 0)
  if [[ $argline == *PLUGIN* ]]; then
    check "$name: output frames ($n, at least $want_frames)" test "$n" -ge "$want_frames"
  else
    check "$name: output frames ($n of $want_frames)" test "$n" -eq "$want_frames"
  fi
  check "$name: summary counts the input's frames" grep -q "frames in $want_frames," "$work/case.out"
  case "$name" in NaN*) check "$name: output finite" finite "$out" ;; esac
done

# Every WAV sample format: through a plug-in and without one, the output comes back in the
# input's format (8-bit and 24-bit bit for bit without a plug-in, 32-bit within the float's 24
# bits, 64-bit float as the nearest float); a loud input through the echoes clips, and the warning
# counts the samples at full scale. Files that are not WAV are named by their format.
python3 - "$work" <<'PY'
import math, struct, sys
work = sys.argv[1]
def wav(name, tag, bits, ch, rate, frames, scale=0.5, ext=False):
    n = frames * ch
    v = [scale * math.sin(2 * math.pi * 440 * (i // ch) / rate + (i % ch)) for i in range(n)]
    v[:4] = [1.0, -1.0, 0.0, 1.0][: min(4, n)] if scale <= 0.5 else v[:4]  # both ends of the range
    if tag == 3:
        data = struct.pack("<%d%s" % (n, "f" if bits == 32 else "d"), *v)
    elif bits == 8:
        data = bytes(max(0, min(255, round(x * 128) + 128)) for x in v)
    else:
        full = 1 << (bits - 1)
        ints = [max(-full, min(full - 1, round(x * full))) for x in v]
        data = b"".join(i.to_bytes(bits // 8, "little", signed=True) for i in ints)
    align = ch * bits // 8
    if ext:
        fmt = struct.pack("<HHIIHHHHI", 0xFFFE, ch, rate, rate * align, align, bits, 22, bits, 3 if ch == 2 else 4)
        fmt += struct.pack("<H", tag) + bytes([0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71])
    else:
        fmt = struct.pack("<HHIIHH", tag, ch, rate, rate * align, align, bits)
    pad = b"\0" if len(data) & 1 else b""
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data + pad
    open("%s/%s" % (work, name), "wb").write(b"RIFF" + struct.pack("<I", len(body)) + body)
wav("fmt-8.wav", 1, 8, 1, 22050, 5001)
wav("fmt-24.wav", 1, 24, 2, 44100, 11025)
wav("fmt-24-mono-odd.wav", 1, 24, 1, 48000, 4801)
wav("fmt-24-ext.wav", 1, 24, 2, 96000, 9600, ext=True)
wav("fmt-32.wav", 1, 32, 2, 44100, 11025)
wav("fmt-64.wav", 3, 64, 1, 44100, 11025)
wav("loud-16.wav", 1, 16, 2, 44100, 44100, scale=0.99)
wav("loud-24.wav", 1, 24, 2, 44100, 44100, scale=0.99)
wav("six.wav", 1, 16, 6, 44100, 100)
wav("fmt-16.wav", 1, 16, 2, 44100, 11025)
wav("fmt-16-ext.wav", 1, 16, 2, 44100, 11025, ext=True)
wav("fmt-f32.wav", 3, 32, 2, 48000, 12000)
wav("fmt-f32-ext.wav", 3, 32, 1, 48000, 12000, ext=True)
open(work + "/song.flac", "wb").write(b"fLaC\0\0\0\x22" + bytes(64))
open(work + "/song.ogg", "wb").write(b"OggS\0\2" + bytes(64))
open(work + "/song.mp3", "wb").write(b"ID3\4\0\0\0\0\0\0" + bytes(64))
PY

# same_format IN OUT [exact]: OUT holds IN's sample format (tag, bits; an extensible input comes out
# plain) and channels; with "exact", also IN's samples (32-bit PCM within 128, 64-bit float as the
# nearest float); says what differs.
same_format() {
  python3 - "$@" <<'PY'
import struct, sys
def read(path):
    b = open(path, "rb").read()
    pos, fmt, data = 12, None, None
    while pos + 8 <= len(b):
        cid, size = b[pos:pos + 4], struct.unpack("<I", b[pos + 4:pos + 8])[0]
        if cid == b"fmt ": fmt = b[pos + 8:pos + 8 + size]
        if cid == b"data": data = b[pos + 8:pos + 8 + size]
        pos += 8 + size + (size & 1)
    tag, ch, rate, _, align, bits = struct.unpack("<HHIIHH", fmt[:16])
    if tag == 0xFFFE: tag = struct.unpack("<H", fmt[24:26])[0]
    return tag, ch, bits, data, len(fmt)
a, b = read(sys.argv[1]), read(sys.argv[2])
if a[:3] != b[:3]: sys.exit("format %s, not %s" % (b[:3], a[:3]))
if b[4] not in (16, 18): sys.exit("fmt chunk of %d bytes" % b[4])
if len(sys.argv) > 3:
    tag, ch, bits, x, y = a[0], a[1], a[2], a[3], b[3]
    if len(x) != len(y): sys.exit("%d data bytes, not %d" % (len(y), len(x)))
    if tag == 3 and bits == 32:
        xs, ys = struct.unpack("<%df" % (len(x) // 4), x), struct.unpack("<%df" % (len(y) // 4), y)
        bad = [i for i in range(len(xs)) if xs[i] != ys[i]]
    elif tag == 3:
        xs, ys = struct.unpack("<%dd" % (len(x) // 8), x), struct.unpack("<%dd" % (len(y) // 8), y)
        bad = [i for i in range(len(xs)) if struct.unpack("<f", struct.pack("<f", xs[i]))[0] != ys[i]]
    else:
        w = bits // 8
        xs = [int.from_bytes(x[i:i + w], "little", signed=bits > 8) for i in range(0, len(x), w)]
        ys = [int.from_bytes(y[i:i + w], "little", signed=bits > 8) for i in range(0, len(y), w)]
        bad = [i for i in range(len(xs)) if abs(xs[i] - ys[i]) > (128 if bits == 32 else 0)]
    if bad: sys.exit("%d samples differ, the first at %d" % (len(bad), bad[0]))
PY
}

# name | exit code | text of the last stderr line ("" for none) | input | plug-in (- for none) and
# program | output checks (format: same format; exact: same samples too; - no output)
formats=(
  "8-bit mono|0||fmt-8.wav|-|exact"
  "24-bit stereo|0||fmt-24.wav|-|exact"
  "24-bit mono, odd size|0||fmt-24-mono-odd.wav|-|exact"
  "24-bit extensible|0||fmt-24-ext.wav|-|exact"
  "32-bit stereo|0||fmt-32.wav|-|exact"
  "64-bit float|0||fmt-64.wav|-|exact"
  "8-bit mono, plug-in|0||fmt-8.wav|PLUGIN|format"
  "24-bit stereo, plug-in|0||fmt-24.wav|PLUGIN|format"
  "32-bit stereo, plug-in|0||fmt-32.wav|PLUGIN|format"
  "64-bit float, plug-in|0||fmt-64.wav|PLUGIN|format"
  "16-bit output clips|0|case.wav: the output clipped: |loud-16.wav|PLUGIN Echos|format"
  "24-bit output clips|0|case.wav: the output clipped: |loud-24.wav|PLUGIN Echos|format"
  "six channels|1|6 channels are not supported (the plug-ins take mono or stereo); take two of them first, e.g. sox in.wav out.wav remix 1,2|six.wav|PLUGIN|-"
  "FLAC input|1|song.flac: not a WAV file but FLAC audio, which the host does not decode; convert it to WAV first, e.g. sox in.flac in.wav|song.flac|PLUGIN|-"
  "Ogg input|1|song.ogg: not a WAV file but Ogg audio|song.ogg|PLUGIN|-"
  "MP3 input|1|song.mp3: not a WAV file but MP3 audio|song.mp3|PLUGIN|-"
  "output not .wav|1|x.flac: the host writes WAV files only (in the input's sample format); give the output a name ending in .wav|fmt-24.wav|PLUGIN|-"
  "24-bit through the system's parser|1|fmt-24.wav: the system's WAVE parser passes 24-bit PCM on as it is, and the plug-ins take 16-bit PCM and 32-bit float only; leave --source at auto, whose own source converts it|fmt-24.wav|PLUGIN --source parser|-"
  "64-bit float through the system's parser|1|fmt-64.wav: the system's WAVE parser passes 64-bit float on as it is|fmt-64.wav|none --source parser|-"
)
for row in "${formats[@]}"; do
  IFS='|' read -r name want_rc want_text input plugin want <<<"$row"
  [ -n "$delay" ] || [[ $plugin != PLUGIN* ]] || continue
  out=$work/case.wav
  shown=case.wav
  [[ $name != output\ not* ]] || { out=$work/x.flac; shown=x.flac; }
  rm -f "$out"
  read -r -a words <<<"${plugin/PLUGIN/$delay}"
  [ "$plugin" != - ] || words=(none)
  run ./zephhost.exe -q "$(win "$work/$input")" "$(win "$out")" "${words[@]}" --shown-input "$input" \
    --shown-output "$shown" >"$work/case.out" 2>"$work/case.err"
  said "$name" $? "$want_rc" "$want_text" "$work/case.err"
  check "$name: no temporary file" test -z "$(ls "$work" | grep '\.part[0-9]')"
  case "$want" in
  -) check "$name: no output" test ! -e "$out" ;;
  exact) check "$name: same samples ($(same_format "$work/$input" "$out" exact 2>&1))" same_format "$work/$input" "$out" exact ;;
  *) check "$name: same format ($(same_format "$work/$input" "$out" 2>&1))" same_format "$work/$input" "$out" ;;
  esac
done

# Both sources, 16-bit and float, each plain and WAVE_FORMAT_EXTENSIBLE (as the system's WAVE
# parser offers a float file), through a plug-in and without one: the parser and the host's own
# source give the same file to the bit, in the input's format (without a plug-in, its samples).
for input in fmt-16 fmt-16-ext fmt-f32 fmt-f32-ext; do
  for plugin in "${delay:+$delay Echos}" none; do
    [ -n "$plugin" ] || continue
    read -r -a words <<<"$plugin"
    name="$input, ${words[0]}"
    for source in own parser; do
      rm -f "$work/source-$source.wav"
      run ./zephhost.exe -q --source "$source" "$(win "$work/$input.wav")" "$(win "$work/source-$source.wav")" \
        "${words[@]}" --shown-input "$input.wav" >"$work/case.out" 2>"$work/case.err"
      said "$name, --source $source" $? 0 "" "$work/case.err"
    done
    check "$name: both sources give the same file" cmp -s "$work/source-own.wav" "$work/source-parser.wav"
    how=()
    [ "${words[0]}" != none ] || how=(exact)
    check "$name: the input's format ($(same_format "$work/$input.wav" "$work/source-parser.wav" "${how[@]}" 2>&1))" \
      same_format "$work/$input.wav" "$work/source-parser.wav" "${how[@]}"
  done
done
rm -f "$work"/fmt-*.wav "$work"/loud-*.wav "$work"/source-*.wav

# The main job as the user starts it, through scripts/run.sh (main_job_e2e.sh).
[ -z "$delay" ] || . "$root/tests/tools/zephhost/main_job_e2e.sh"
rm -f "$work"/big-*.wav "$work/case.wav"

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
