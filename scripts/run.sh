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
bin=$BUILD_DIR/bin
[ -d "$BUILD_DIR" ] || mkdir -p "$BUILD_DIR"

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
# (make-prefix.sh marks a finished prefix last, so a prefix so marked needs nothing.)
[ -f "$ZEPH_WINEPREFIX/.zeph-ready" ] || "$root/scripts/make-prefix.sh" "$ZEPH_WINEPREFIX"
wine_run() { (cd "$bin" && "$root/scripts/wine-run.sh" "$@"); }
. "$root/scripts/win-path.sh"

# Registration: each plug-in once per build of its DLL (a stamp in the prefix remembers it).
plugins=()
if [ -n "${ZEPH_PLUGINS:-}" ]; then
  read -r -a plugins <<<"$ZEPH_PLUGINS"
elif [ -s "$bin/zeph_plugins.txt" ]; then
  mapfile -t lines <"$bin/zeph_plugins.txt"
  for name in "${lines[@]}"; do [ -z "$name" ] || plugins+=("$name"); done
fi
if [ ${#plugins[@]} -eq 0 ]; then
  for dll in "$bin"/Zeph*.dll "$bin"/Ambrot*.dll "$bin"/Pyrel*.dll; do
    [ -f "$dll" ] || continue
    name=${dll##*/}
    name=${name%.dll}
    [ "$name" = ZephCtrl ] && continue
    plugins+=("$name")
  done
fi
stamps=$ZEPH_WINEPREFIX/zeph-registered
# registered: every plug-in's stamp is newer than its DLL (then nothing is to do, and no lock is
# taken).
registered() {
  local name
  for name in "${plugins[@]}"; do
    [ -f "$stamps/$name" ] && [ -f "$bin/$name.dll" ] && ! [ "$bin/$name.dll" -nt "$stamps/$name" ] || return 1
  done
}
register_plugins() {
  local name dll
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
}
registered || register_plugins
if [ "${1:-}" = --setup-only ]; then
  exit 0
fi

# host ARGS...: the host, its outputs made by link_outputs (scripts/file-links.sh) and moved into
# place when it has finished them. Their temporary files carry this script's pid as their tag; on
# a signal the host is asked to stop (SIGINT, which it takes as Ctrl+C), and its temporary files
# and the link folder are removed here.
export ZEPH_PART_TAG=$$
. "$root/scripts/file-links.sh"
# The host is started here, with the settings scripts/wine-run.sh gives a program, without that
# script's own start (a run's every process start counts on a short file).
export WINEPREFIX=$ZEPH_WINEPREFIX WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# without_fds COMMAND...: runs COMMAND (exec, in a subshell) with every descriptor but the standard
# three closed. The Wine server, and the session's processes (services, the desktop) that the
# first program of a session starts, inherit that program's open files for as long as they live:
# a caller's pipe, a lock, a run's output.
without_fds() {
  local fd
  for fd in /proc/$BASHPID/fd/*; do
    fd=${fd##*/}
    [ "$fd" -le 2 ] || eval "exec $fd>&-"
  done
  exec "$@"
}
# The prefix kept warm between runs (zephhost's keeper, tools/zephhost/stay_warm.h). When none
# runs, a keeper is started before the host with its standard handles on /dev/null and no other
# file open, in a session of its own and not as a job of this script; it is then the session's
# first program (it starts the server, the services and the desktop), and the host waits until it
# holds the desktop (while it lives, 60 s at most; a second keeper says so once the desktop is up,
# and ends). The keeper's process id is written down once it holds the desktop, so a run that
# finds it starts after the session is made. It ends by itself once no
# run has begun or ended for ZEPH_STAY_WARM seconds (default 30; 0: no keeper).
# is_keeper PID: PID is this prefix's keeper (process ids are soon taken again: the number alone
# says nothing).
is_keeper() {
  local words=() vars=() var
  [ -n "$1" ] && [ -r "/proc/$1/cmdline" ] || return 1
  mapfile -d '' -t words 2>/dev/null <"/proc/$1/cmdline"
  [ "${words[0]:-}" = ./zephhost.exe ] && [ "${words[1]:-}" = --keeper ] || return 1
  mapfile -d '' -t vars 2>/dev/null <"/proc/$1/environ"
  for var in "${vars[@]}"; do
    [ "$var" != "WINEPREFIX=$ZEPH_WINEPREFIX" ] || return 0
  done
  return 1
}
keep_warm() {
  local seconds=${ZEPH_STAY_WARM:-30} file=$ZEPH_WINEPREFIX/zeph-keeper.pid pid= ready said i
  case "$seconds" in '' | *[!0-9]*) seconds=30 ;; esac
  [ "$seconds" -gt 0 ] || return 0
  [ -f "$file" ] && read -r pid <"$file"
  ! is_keeper "$pid" || return 0
  links_open
  ready=$links_folder/keeper-ready
  mkfifo -- "$ready" || return 0
  exec 7<>"$ready"
  links_windows "$ready"
  pid=$(
    cd "$bin" &&
      { (without_fds setsid wine ./zephhost.exe --keeper "$seconds" "$links_win") </dev/null >/dev/null 2>&1 & } &&
      echo "$!"
  )
  for ((i = 0; i < 60; i++)); do
    if read -r -t 1 -u 7 said; then
      [ "$said" != held ] || { printf '%s\n' "$pid" >"$file.$$" && mv -f -- "$file.$$" "$file"; }
      break
    fi
    [ -e "/proc/$pid" ] || break
  done
  exec 7>&-
}
trap links_close EXIT
# The host is asked to stop (SIGINT, which it takes as Ctrl+C) and waited for before its files
# are removed. host_pid is "starting" from just before the host's start until its process id is
# known: a signal in between finds it as $!, once $! differs from host_before.
host_pid=
host_before=
stop_host() {
  local signal=$1 pid=$host_pid
  if [ "$pid" = starting ]; then
    pid=${!:-}
    [ "$pid" != "$host_before" ] || pid=
  fi
  if [ -n "$pid" ]; then
    kill -INT "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  links_close
  trap - "$signal"
  kill -s "$signal" $$
}
trap 'stop_host INT' INT
trap 'stop_host TERM' TERM
trap 'stop_host HUP' HUP
host() {
  links_make || return 1
  keep_warm
  host_before=${!:-}
  host_pid=starting
  (cd "$bin" && without_fds wine ./zephhost.exe --in-place "$@" </dev/null) &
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

# The user's own files: the plain arguments before the first plug-in (the input and the output,
# or with -o FOLDER every input) and the values of the file options are Linux paths, handed to the
# host as links (scripts/file-links.sh) and named in its messages as they were typed. A plain word
# that names a registered plug-in (or none) starts the chain; "--" ends the options.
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
# is_input IN OUT: OUT names the file IN (a link, another spelling).
is_input() {
  [ "$1" -ef "$2" ] && return 0
  local a
  links_absolute "$1"
  a=$links_abs
  links_absolute "$2"
  [ "$a" = "$links_abs" ]
}
# First the many-files folder, which decides what the plain words are; it is made here when
# missing, as the host would.
folder=
for ((i = 1; i <= $#; i++)); do
  [ "${!i}" = -- ] && break
  case "${!i}" in -o | --output-folder) j=$((i + 1)); folder=${!j:-} ;; esac
done
if [ -n "$folder" ]; then
  if [ ! -e "$folder" ] && ! mkdir -- "$folder" 2>/dev/null; then
    echo "run.sh: $folder: cannot make the folder" >&2
    exit 1
  fi
  [ -d "$folder" ] || { echo "run.sh: $folder: not a folder (-o names the folder the outputs go to)" >&2; exit 1; }
fi
# many_input IN: one input of many, its output FOLDER/<its name>; a file refused here is named and
# left out, and the run's exit status says so.
declare -A many_outputs=()
many_failed=0
many_input() {
  local in=$1 out
  links_basename "$1"
  out=$folder/$links_base
  if [ -n "${many_outputs[$out]:-}" ]; then
    echo "run.sh: $in: its output $out is also the output of ${many_outputs[$out]}; run it on its own" >&2
  elif [ "$in" != - ] && is_input "$in" "$out"; then
    echo "run.sh: $out: is the input file itself (the same file); choose another output" >&2
  elif link_inputs wav "$in"; then
    local link=${linked[0]}
    if link_output_as "$links_folder/many/in$links_count.wav" "$out"; then
      many_outputs[$out]=$in
      args+=("$link")
      shown+=(--shown-input "$in")
      return 0
    fi
  fi
  many_failed=1
}
# The arguments in their order (an option of a plug-in applies to the one named before it), the
# files among the plain words as links; the names as typed go first, before any "--" (the k-th
# --shown-input names the k-th input, and so on).
args=()
shown=()
input=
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
      case "$1" in
      -f | --fxp)
        link_inputs fxp "$2"
        shown+=(--shown-fxp "$2")
        ;;
      --save-fxp)
        link_outputs fxp "$2"
        shown+=(--shown-save-fxp "$2")
        ;;
      -o | --output-folder)
        links_open
        [ -d "$links_folder/many" ] || mkdir -- "$links_folder/many"
        links_windows "$links_folder/many"
        linked=("$links_win")
        shown+=(--shown-output-folder "$2")
        ;;
      --make-demo)
        link_outputs wav "$2"
        shown+=(--shown-output "$2")
        ;;
      esac
      args+=("$1" "${linked[0]}")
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
    if [ -n "$folder" ]; then
      many_input "$1"
    elif [ $files = 0 ]; then
      input=$1
      link_inputs wav "$1"
      args+=("${linked[0]}")
      shown+=(--shown-input "$1")
    else
      if [ "$1" != - ] && is_input "$input" "$1"; then
        echo "run.sh: $1: is the input file itself (the same file); choose another output" >&2
        exit 1
      fi
      link_outputs wav "$1"
      args+=("${linked[0]}")
      shown+=(--shown-output "$1")
    fi
    files=$((files + 1))
  else
    chain=1
    args+=("$1")
  fi
  shift
done
if [ -n "$folder" ] && [ ${#many_outputs[@]} -eq 0 ] && [ $many_failed = 1 ]; then
  exit 1
fi
rc=0
host "${shown[@]}" "${args[@]}" || rc=$?
[ $many_failed = 0 ] || [ $rc -ne 0 ] || rc=1
exit $rc
