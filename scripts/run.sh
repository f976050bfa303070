#!/usr/bin/env bash
# The main job: runs real WAV files through the plug-ins in Wine's own DirectShow filter graph.
# Installs what is needed, builds, makes the build's own Wine prefix, registers the plug-ins in it
# with regsvr32 (each step skipped, silently, when it has nothing to do), then:
#   run.sh                                  a demo signal made here, through ZephDelay's "Echos",
#                                           written to out/demo-echos.wav
#   run.sh IN.wav OUT.wav PLUGIN [PROGRAM]  your own file (Linux paths) through PLUGIN, with a
#                                           factory program by index or name; any zephhost option
#                                           may be added (-f FILE.fxp, --source own, -q ...)
#   run.sh IN.wav OUT.wav P1 [PROG1] P2 [PROG2] ...
#                                           a chain of plug-ins in one graph; -P, -f, --set and
#                                           --save-fxp apply to the plug-in named before them
#   run.sh -o FOLDER IN.wav... PLUGIN [PROGRAM]...
#                                           many files, each written under its name in FOLDER
#   run.sh --save-fxp FILE PLUGIN [PROGRAM] [--set NAME=VALUE]...
#                                           the resulting program as an effect-program file
#   run.sh --list                           the registered plug-ins and their factory programs
#   run.sh --params PLUGIN                  a plug-in's parameters and its programs' values
#   run.sh --setup-only                     install, build, prefix and register, nothing else
# Several runs may go side by side in one build: builds take turns, the pack is not rebuilt. A run
# stopped by SIGINT, SIGTERM or SIGHUP leaves no temporary output file behind.
#   BUILD_DIR     build folder (default <repo>/build)
#   ZEPH_PLUGINS  plug-in names to register (default: the build's list bin/zeph_plugins.txt, else
#                 every Zeph*, Ambrot* and Pyrel* DLL of the build but ZephCtrl)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/fixed-layout.sh"
export BUILD_DIR=${BUILD_DIR:-$root/build}
bin=$BUILD_DIR/bin
mkdir -p "$BUILD_DIR"

# The packages and the build are each skipped, silently, while their stamp says there is
# nothing to do (scripts/stamps.sh).
. "$root/scripts/stamps.sh"
deps_stamp=$BUILD_DIR/.stamp-deps
if ! stamp_deps_current "$root" "$deps_stamp"; then
  "$root/scripts/install-deps.sh"
  touch "$deps_stamp"
fi
build_stamp=$BUILD_DIR/.stamp-main-job
build_key="type=${BUILD_TYPE:-Release}"
if ! stamp_build_current "$root" "$build_stamp" "$build_key" "$bin"; then
  stamp_build_begin "$build_stamp" "$build_key"
  if ! "$root/scripts/build.sh" main_job >&2; then
    rm -f "$build_stamp.$$"
    exit 1
  fi
  stamp_build_done "$build_stamp"
fi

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

# host OUT... -- ARGS...: the host writing the outputs OUT (Linux paths). It writes each as
# OUT.part<tag> first, the tag being this script's pid; on a signal the host is asked to stop
# (SIGINT, which it takes as Ctrl+C and cleans up after itself), and whatever it could not remove
# is removed here.
export ZEPH_PART_TAG=$$
host_pid=
host_outs=()
remove_parts() {
  local out
  for out in "${host_outs[@]}"; do
    rm -f -- "$out.part$ZEPH_PART_TAG"
  done
}
stop_host() {
  local signal=$1
  if [ -n "$host_pid" ]; then
    kill -INT "$host_pid" 2>/dev/null || true
    wait "$host_pid" 2>/dev/null || true
  fi
  remove_parts
  trap - "$signal"
  kill -s "$signal" $$
}
trap 'stop_host INT' INT
trap 'stop_host TERM' TERM
trap 'stop_host HUP' HUP
host() {
  host_outs=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    host_outs+=("$1")
    shift
  done
  shift
  (cd "$bin" && exec "$root/scripts/wine-run.sh" ./zephhost.exe "$@" </dev/null) &
  host_pid=$!
  local rc=0
  wait "$host_pid" || rc=$?
  host_pid=
  # The host removes its own on every end it sees; these are left only when it was killed.
  remove_parts
  return $rc
}

if [ $# -eq 0 ]; then
  if [ ${#plugins[@]} -eq 0 ]; then
    echo "run.sh: no plug-in was built" >&2
    exit 1
  fi
  out=$root/out
  mkdir -p "$out"
  host "$out/demo-input.wav" -- --make-demo "$(win_path "$out/demo-input.wav")" \
    --shown-output "$out/demo-input.wav"
  host "$out/demo-echos.wav" -- "$(win_path "$out/demo-input.wav")" "$(win_path "$out/demo-echos.wav")" \
    ZephDelay Echos --shown-input "$out/demo-input.wav" --shown-output "$out/demo-echos.wav"
  echo "input:  $out/demo-input.wav"
  echo "output: $out/demo-echos.wav"
  exit 0
fi

# The user's own files: the plain arguments before the first plug-in (the input and the output,
# or with -o FOLDER every input) and the values of the file options are Linux paths, turned into
# Windows paths for the host, which names them as they were typed. A plain word that names a
# registered plug-in (or none) starts the chain; "--" ends the options.
is_plugin_word() {
  local word=${1,,} name
  [ "$word" = none ] && return 0
  for name in "${plugins[@]}"; do
    [ "${name,,}" = "$word" ] && return 0
  done
  return 1
}
value_of() { # value_of OPTION ARGS...: fails unless a value follows
  [ $# -ge 2 ] || { echo "run.sh: $1 needs a value" >&2; exit 1; }
}
# First the many-files folder, which decides what the plain words are.
folder=
for ((i = 1; i <= $#; i++)); do
  [ "${!i}" = -- ] && break
  case "${!i}" in -o | --output-folder) j=$((i + 1)); folder=${!j:-} ;; esac
done
# The arguments in their order (an option of a plug-in applies to the one named before it), the
# files among the plain words turned into Windows paths; the names as typed go first, before any
# "--" (the k-th --shown-input names the k-th input, and so on).
args=()
shown=()
outs=()
files=0
chain=0
ended=0
while [ $# -gt 0 ]; do
  if [ $ended = 0 ]; then
    case "$1" in
    --)
      ended=1
      args+=("$1")
      shift
      continue
      ;;
    -f | --fxp | --save-fxp | -o | --output-folder | --make-demo)
      value_of "$@"
      args+=("$1" "$(win_path "$2")")
      case "$1" in
      -f | --fxp) shown+=(--shown-fxp "$2") ;;
      --save-fxp) shown+=(--shown-save-fxp "$2") outs+=("$2") ;;
      -o | --output-folder) shown+=(--shown-output-folder "$2") ;;
      --make-demo) shown+=(--shown-output "$2") outs+=("$2") ;;
      esac
      shift 2
      continue
      ;;
    -p | --plugin | -P | --program | --seconds | --source | --set | --params)
      value_of "$@"
      args+=("$1" "$2")
      shift 2
      continue
      ;;
    -?*)
      args+=("$1")
      shift
      continue
      ;;
    esac
  fi
  # A plain word: a file until the chain begins (at most two without -o).
  if [ $chain = 0 ] && ! is_plugin_word "$1" && { [ -n "$folder" ] || [ $files -lt 2 ]; }; then
    args+=("$(win_path "$1")")
    if [ -n "$folder" ]; then
      shown+=(--shown-input "$1")
      outs+=("$folder/$(basename -- "$1")")
    elif [ $files = 0 ]; then
      shown+=(--shown-input "$1")
    else
      shown+=(--shown-output "$1")
      outs+=("$1")
    fi
    files=$((files + 1))
  else
    chain=1
    args+=("$1")
  fi
  shift
done
host "${outs[@]}" -- "${shown[@]}" "${args[@]}"
