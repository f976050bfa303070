# The user's files as Wine programs reach them (sourced, not run). Wine reads Linux names without
# regard to letter case and cannot spell some of them at all (" * < > ? \ |), so a program in Wine
# is handed only links of plain names in a private folder; an output is written into a temporary
# file beside its target, made here under its exact name, and moved into place here, on the Linux
# side, once the program says the file is whole. The private folder is made in ZEPH_LINKS_DIR
# (default TMPDIR, else /tmp).
#   links_open                      makes the private folder (once; links_close removes it)
#   link_inputs EXT PATH...         checks that each PATH exists as Linux names it and makes a
#                                   link to it; `linked` gets the links' Windows paths
#   link_outputs EXT PATH...        checks that each PATH can be written, makes its temporary file
#                                   PATH.part<tag> (tag: ZEPH_PART_TAG, else this shell's pid) and
#                                   a link to that; `linked` gets the links' Windows paths
#   link_output_as LINK PATH        the same for one PATH, the link named LINK
#   commit_outputs                  moves each temporary that the program finished (it made
#                                   "<link>.done", see TempFileSink in tools/zephhost) over its
#                                   target and removes the others; fails when one was not moved
#   drop_outputs                    removes every temporary not yet moved
# Each failure is one line on stderr, "run.sh: PATH: why", naming the file as the user typed it;
# nothing is processed or left behind then. Needs win_path (scripts/win-path.sh).

links_folder=
links_count=0
link_parts=()   # temporary files not yet moved into place
link_targets=() # their targets, as typed
link_names=()   # the links to them

links_open() {
  [ -z "$links_folder" ] || return 0
  links_folder=$(mktemp -d "${ZEPH_LINKS_DIR:-${TMPDIR:-/tmp}}/zeph-links.XXXXXXXX")
}

links_close() {
  drop_outputs
  [ -z "$links_folder" ] || rm -rf -- "$links_folder"
  links_folder=
}

links_refuse() { # links_refuse PATH WHY
  echo "run.sh: $1: $2" >&2
  return 1
}

# links_named PATH STREAM: refuses "-" (standard STREAM) and an empty name.
links_named() {
  [ "$1" != - ] || { links_refuse - "standard $2; name a file"; return 1; }
  [ -n "$1" ] || { links_refuse "''" "an empty file name"; return 1; }
}

# The absolute form of a path, without resolving links or "..": the kernel resolves the link's
# target as it would the name.
links_absolute() {
  case "$1" in
  /*) printf '%s\n' "$1" ;;
  *) printf '%s\n' "$PWD/$1" ;;
  esac
}

link_inputs() {
  local ext=$1 path name
  shift
  links_open
  linked=()
  for path in "$@"; do
    links_named "$path" "input is not read" || return 1
    [ -e "$path" ] || { links_refuse "$path" "No such file"; return 1; }
    links_count=$((links_count + 1))
    name=$links_folder/in$links_count.$ext
    ln -s -- "$(links_absolute "$path")" "$name"
    linked+=("$(win_path "$name")")
  done
}

# Removes PATH.part<digits> files that no run still writes: their tag is the process id of the
# run that made them, and that process has ended.
links_remove_stale() {
  local part tag
  for part in "$1".part*; do
    tag=${part#"$1".part}
    case "$tag" in '' | *[!0-9]*) continue ;; esac
    [ ${#tag} -le 10 ] && [ -f "$part" ] || continue
    [ -e "/proc/$tag" ] && continue
    rm -f -- "$part"
  done
}

link_outputs() {
  local ext=$1 path
  shift
  links_open
  local made=()
  for path in "$@"; do
    links_count=$((links_count + 1))
    link_output_as "$links_folder/out$links_count.$ext" "$path" || return 1
    made+=("${linked[0]}")
  done
  linked=("${made[@]}")
}

# link_output_as LINK PATH: the same for one output, with the link's name given (a program that
# names its outputs after its inputs finds them where it looks).
link_output_as() {
  local name=$1 path=$2 folder part tag=${ZEPH_PART_TAG:-$$}
  links_open
  linked=()
  links_named "$path" "output is not written" || return 1
  folder=$(dirname -- "$path")
  [ -d "$folder" ] || { links_refuse "$path" "the folder $folder does not exist"; return 1; }
  [ ! -d "$path" ] || { links_refuse "$path" "is a folder"; return 1; }
  # access() refuses writing to an immutable file even to root.
  if [ -e "$path" ] && [ ! -w "$path" ]; then
    links_refuse "$path" "cannot be replaced (the file is read-only or immutable)"
    return 1
  fi
  [ -w "$folder" ] || { links_refuse "$path" "cannot be written (the folder $folder is read-only)"; return 1; }
  links_remove_stale "$path"
  part=$path.part$tag
  # Recorded before it is made: a signal that stops the run in between finds it in the list.
  link_parts+=("$part")
  link_targets+=("$path")
  link_names+=("$name")
  if ! (set -C && : >"$part") 2>/dev/null; then
    unset 'link_parts[-1]' 'link_targets[-1]' 'link_names[-1]'
    links_refuse "$path" "cannot be written (no file can be made in the folder $folder)"
    return 1
  fi
  mkdir -p -- "$(dirname -- "$name")"
  ln -s -- "$(links_absolute "$part")" "$name"
  linked=("$(win_path "$name")")
}

commit_outputs() {
  local i rc=0
  for i in "${!link_parts[@]}"; do
    if [ -e "${link_names[i]}.done" ]; then
      if ! mv -f -T -- "${link_parts[i]}" "${link_targets[i]}" 2>/dev/null; then
        links_refuse "${link_targets[i]}" "cannot be moved into place from ${link_parts[i]}"
        rm -f -- "${link_parts[i]}"
        rc=1
      fi
    else
      rm -f -- "${link_parts[i]}"
    fi
  done
  link_parts=()
  link_targets=()
  link_names=()
  return $rc
}

drop_outputs() {
  local part
  for part in "${link_parts[@]}"; do
    rm -f -- "$part"
  done
  link_parts=()
  link_targets=()
  link_names=()
}
