#!/usr/bin/env bash
# The main job: runs real WAV files through the plug-ins in Wine's own DirectShow filter graph.
# Installs what is needed, builds, makes the build's own Wine prefix, registers the plug-ins in it
# with regsvr32, then:
#   run.sh                                  a demo signal made here, through ZephDelay's "Echos",
#                                           written to out/demo-echos.wav
#   run.sh IN.wav OUT.wav PLUGIN [PROGRAM]  your own file (Linux paths) through PLUGIN, with a
#                                           factory program by index or name; any zephhost option
#                                           may be added (-f FILE.fxp, --source own, -q ...)
#   run.sh --list                           the registered plug-ins and their factory programs
#   run.sh --setup-only                     install, build, prefix and register, nothing else
# Several runs may go side by side in one build: builds take turns, the pack is not rebuilt. A run
# stopped by SIGINT, SIGTERM or SIGHUP leaves no temporary output file behind. Names are taken
# exactly as Linux has them; "--" ends the options.
#   BUILD_DIR       build folder (default <repo>/build)
#   ZEPH_LINKS_DIR  where the private folder of links to the files is made (default TMPDIR, else
#                   /tmp; scripts/file-links.sh)
#   ZEPH_PLUGINS    plug-in names to register (default: the build's list bin/zeph_plugins.txt,
#                   else every Zeph*, Ambrot* and Pyrel* DLL of the build but ZephCtrl)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/fixed-layout.sh"
export BUILD_DIR=${BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" main_job >&2

bin=$BUILD_DIR/bin
export ZEPH_WINEPREFIX=${ZEPH_WINEPREFIX:-$BUILD_DIR/wineprefix}
"$root/scripts/make-prefix.sh" "$ZEPH_WINEPREFIX"
wine_run() { (cd "$bin" && "$root/scripts/wine-run.sh" "$@"); }
. "$root/scripts/win-path.sh"

# Registration: each plug-in once per build of its DLL (a stamp in the prefix remembers it).
if [ -n "${ZEPH_PLUGINS:-}" ]; then
  read -r -a plugins <<<"$ZEPH_PLUGINS"
elif [ -s "$bin/zeph_plugins.txt" ] && grep -q . "$bin/zeph_plugins.txt"; then
  mapfile -t plugins < <(grep . "$bin/zeph_plugins.txt")
else
  plugins=()
  for dll in "$bin"/Zeph*.dll "$bin"/Ambrot*.dll "$bin"/Pyrel*.dll; do
    [ -f "$dll" ] || continue
    name=$(basename "$dll" .dll)
    [ "$name" = ZephCtrl ] && continue
    plugins+=("$name")
  done
fi
stamps=$ZEPH_WINEPREFIX/zeph-registered
mkdir -p "$stamps"
exec 9>"$stamps.lock"
flock 9
for name in "${plugins[@]}"; do
  dll=$bin/$name.dll
  if [ ! -f "$dll" ]; then
    echo "run.sh: $name.dll was not built" >&2
    exit 1
  fi
  if [ ! -f "$stamps/$name" ] || [ "$dll" -nt "$stamps/$name" ]; then
    if ! wine_run regsvr32 /s "$(win_path "$dll")" </dev/null; then
      echo "run.sh: regsvr32 failed for $name.dll" >&2
      exit 1
    fi
    touch "$stamps/$name"
  fi
done

exec 9>&-
if [ "${1:-}" = --setup-only ]; then
  exit 0
fi

# host ARGS...: the host, its outputs made by link_outputs (scripts/file-links.sh) and moved into
# place when it has finished them. Their temporary files carry this script's pid as their tag; on
# a signal the host is asked to stop (SIGINT, which it takes as Ctrl+C), and its temporary files
# and the link folder are removed here.
export ZEPH_PART_TAG=$$
. "$root/scripts/file-links.sh"
trap links_close EXIT
host_pid=
stop_host() {
  local signal=$1
  if [ -n "$host_pid" ]; then
    kill -INT "$host_pid" 2>/dev/null || true
    wait "$host_pid" 2>/dev/null || true
  fi
  links_close
  trap - "$signal"
  kill -s "$signal" $$
}
trap 'stop_host INT' INT
trap 'stop_host TERM' TERM
trap 'stop_host HUP' HUP
host() {
  (cd "$bin" && exec "$root/scripts/wine-run.sh" ./zephhost.exe --in-place "$@" </dev/null) &
  host_pid=$!
  local rc=0
  wait "$host_pid" || rc=$?
  host_pid=
  commit_outputs || rc=1
  return $rc
}

if [ $# -eq 0 ]; then
  if [ ${#plugins[@]} -eq 0 ]; then
    echo "run.sh: no plug-in was built" >&2
    exit 1
  fi
  out=$root/out
  mkdir -p "$out"
  link_outputs wav "$out/demo-input.wav"
  host --make-demo "${linked[0]}" --shown-output "$out/demo-input.wav"
  link_inputs wav "$out/demo-input.wav"
  demo_in=${linked[0]}
  link_outputs wav "$out/demo-echos.wav"
  host "$demo_in" "${linked[0]}" ZephDelay Echos --shown-input "$out/demo-input.wav" \
    --shown-output "$out/demo-echos.wav"
  echo "input:  $out/demo-input.wav"
  echo "output: $out/demo-echos.wav"
  exit 0
fi

# The user's own files: the first two plain arguments and the values of the file options are
# Linux paths, handed to the host as links (scripts/file-links.sh) and named in its messages as
# they were typed. "--" ends the options.
args=()
positional=()
while [ $# -gt 0 ]; do
  case "$1" in
  --)
    shift
    positional+=("$@")
    break
    ;;
  -f | --fxp)
    [ $# -ge 2 ] || { echo "run.sh: $1 needs a value" >&2; exit 1; }
    link_inputs fxp "$2"
    args+=("$1" "${linked[0]}" --shown-fxp "$2")
    shift 2
    continue
    ;;
  --make-demo)
    [ $# -ge 2 ] || { echo "run.sh: $1 needs a value" >&2; exit 1; }
    link_outputs wav "$2"
    args+=("$1" "${linked[0]}" --shown-output "$2")
    shift 2
    continue
    ;;
  -p | --plugin | -P | --program | --seconds | --source)
    [ $# -ge 2 ] || { echo "run.sh: $1 needs a value" >&2; exit 1; }
    args+=("$1" "$2")
    shift 2
    continue
    ;;
  -) positional+=("$1") ;;
  -*) args+=("$1") ;;
  *) positional+=("$1") ;;
  esac
  shift
done
if [ ${#positional[@]} -ge 2 ]; then
  input=${positional[0]} output=${positional[1]}
  link_inputs wav "$input"
  positional[0]=${linked[0]}
  if [ "$output" != - ] && { [ "$input" -ef "$output" ] || [ "$(links_absolute "$input")" = "$(links_absolute "$output")" ]; }; then
    echo "run.sh: $output: is the input file itself (the same file); choose another output" >&2
    exit 1
  fi
  link_outputs wav "$output"
  positional[1]=${linked[0]}
  args+=(--shown-input "$input" --shown-output "$output")
fi
host "${args[@]}" -- "${positional[@]}"
