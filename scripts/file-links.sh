# The user's files as Wine programs reach them (sourced, not run). Wine reads Linux names without
# regard to letter case and cannot spell some of them at all (" * < > ? \ |), so a program in Wine
# is handed only links of plain names in a private folder; an output is written into a temporary
# file beside its target, made here under its exact name, and moved into place here, on the Linux
# side, once the program says the file is whole. The private folder is made in ZEPH_LINKS_DIR
# (default TMPDIR, else /tmp).
#   links_open                      makes the private folder (once; links_close removes it)
#   link_inputs EXT PATH...         checks that each PATH exists as Linux names it and queues a
#                                   link to it; `linked` gets the links' Windows paths
#   link_outputs EXT PATH...        checks that each PATH can be written, makes its temporary file
#                                   PATH.part<tag> (tag: ZEPH_PART_TAG, else this shell's pid) and
#                                   queues a link to that; `linked` gets the links' Windows paths
#   link_output_as LINK PATH        the same for one PATH, the link named LINK
#   links_make                      makes the queued links (before the program starts)
#   commit_outputs                  moves each temporary that the program finished (it made
#                                   "<link>.done", see TempFileSink in tools/zephhost) over its
#                                   target and removes the others; fails when one was not moved
#   drop_outputs                    removes every temporary not yet moved
#   links_absolute PATH             sets links_abs to the absolute form of PATH
#   links_basename PATH             sets links_base to PATH's last component
# Each failure is one line on stderr, "run.sh: PATH: why", naming the file as the user typed it;
# nothing is processed or left behind then. A process start costs more than all the rest of a
# file's checks, so the names are worked out with the shell's own means and the links, moves and
# removals of all the files are made by one process each (perl, present on every Debian system;
# without it, ln, mv and rm file by file).

links_folder=
links_count=0
links_queued=() # target, link, target, link...
link_parts=()   # temporary files not yet moved into place
link_targets=() # their targets, as typed
link_names=()   # the links to them

links_open() {
  [ -z "$links_folder" ] || return 0
  local base=${ZEPH_LINKS_DIR:-${TMPDIR:-/tmp}}
  while [ "${base%/}" != "$base" ] && [ "$base" != / ]; do base=${base%/}; done
  links_folder=$(mktemp -d "$base/zeph-links.XXXXXXXX")
  links_absolute "$links_folder"
  links_folder=$links_abs
}

# The links go first: a program still at work then finds no name to reach a temporary by.
links_close() {
  [ -z "$links_folder" ] || rm -rf -- "$links_folder"
  drop_outputs
  links_folder=
  links_queued=()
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
  /*) links_abs=$1 ;;
  *) links_abs=$PWD/$1 ;;
  esac
}

# The last component and the folder of a path, as basename and dirname give them.
links_basename() {
  local path=$1
  while [ "${path%/}" != "$path" ] && [ "$path" != / ]; do path=${path%/}; done
  links_base=${path##*/}
  [ -n "$links_base" ] || links_base=/
}
links_dirname() {
  local path=$1
  while [ "${path%/}" != "$path" ] && [ "$path" != / ]; do path=${path%/}; done
  case "$path" in
  / | */*) ;;
  *) links_dir=.; return 0 ;;
  esac
  path=${path%/*}
  while [ "${path%/}" != "$path" ]; do path=${path%/}; done
  links_dir=${path:-/}
}

# The Windows form of a link's path (the private folder is absolute and plain): Z: and the path
# with backslashes, as scripts/win-path.sh has it.
links_windows() { links_win="Z:${1//\//\\}"; }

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
    links_absolute "$path"
    links_queued+=("$links_abs" "$name")
    links_windows "$name"
    linked+=("$links_win")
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
  local name=$1 path=$2 folder part tag=${ZEPH_PART_TAG:-$$} made=0
  links_open
  linked=()
  links_named "$path" "output is not written" || return 1
  links_dirname "$path"
  folder=$links_dir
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
  # Listed before it is made, so that a signal at any point finds it to remove.
  link_parts+=("$part")
  link_targets+=("$path")
  link_names+=("$name")
  # A new file only (noclobber), made by the shell itself.
  case $- in *C*) ;; *) set -C && made=1 ;; esac
  if ! { true >"$part"; } 2>/dev/null; then
    [ $made = 0 ] || set +C
    unset 'link_parts[-1]' 'link_targets[-1]' 'link_names[-1]'
    links_refuse "$path" "cannot be written (no file can be made in the folder $folder)"
    return 1
  fi
  [ $made = 0 ] || set +C
  [ -d "${name%/*}" ] || mkdir -p -- "${name%/*}"
  links_absolute "$part"
  links_queued+=("$links_abs" "$name")
  links_windows "$name"
  linked=("$links_win")
}

# links_batch OP ARGS...: symlink (pairs: target, link), rename (pairs: from, to) or unlink
# (paths), all in one process; prints the index of each pair or path that failed.
links_batch() {
  local op=$1 i
  shift
  [ $# -gt 0 ] || return 0
  if command -v perl >/dev/null; then
    perl -e 'my ($op, $i) = (shift, 0);
      while (@ARGV) {
        my $a = shift;
        my $ok = $op eq "unlink" ? unlink($a) || !-e $a : $op eq "symlink" ? symlink($a, shift) : rename($a, shift);
        print "$i\n" unless $ok;
        $i++;
      }' -- "$op" "$@"
    return 0
  fi
  case "$op" in
  unlink) rm -f -- "$@" ;;
  *)
    for ((i = 0; i * 2 + 1 < $#; i++)); do
      local a=$((i * 2 + 1)) b=$((i * 2 + 2))
      if [ "$op" = symlink ]; then
        ln -s -- "${!a}" "${!b}" 2>/dev/null || echo "$i"
      else
        mv -f -T -- "${!a}" "${!b}" 2>/dev/null || echo "$i"
      fi
    done
    ;;
  esac
}

links_make() {
  [ ${#links_queued[@]} -gt 0 ] || return 0
  local failed=()
  links_batch symlink "${links_queued[@]}" >"$links_folder/failed"
  mapfile -t failed <"$links_folder/failed"
  links_queued=()
  [ ${#failed[@]} = 0 ] || { echo "run.sh: cannot make the links in $links_folder" >&2; return 1; }
}

commit_outputs() {
  local i rc=0 moves=() moved=() dropped=() failed=()
  for i in "${!link_parts[@]}"; do
    if [ -e "${link_names[i]}.done" ]; then
      moves+=("${link_parts[i]}" "${link_targets[i]}")
      moved+=("$i")
    else
      dropped+=("${link_parts[i]}")
    fi
  done
  if [ ${#moves[@]} -gt 0 ]; then
    links_batch rename "${moves[@]}" >"$links_folder/failed"
    mapfile -t failed <"$links_folder/failed"
  fi
  for i in "${failed[@]}"; do
    i=${moved[i]}
    links_refuse "${link_targets[i]}" "cannot be moved into place from ${link_parts[i]}"
    dropped+=("${link_parts[i]}")
    rc=1
  done
  links_batch unlink "${dropped[@]}" >/dev/null
  link_parts=()
  link_targets=()
  link_names=()
  return $rc
}

drop_outputs() {
  links_batch unlink "${link_parts[@]}" >/dev/null
  link_parts=()
  link_targets=()
  link_names=()
}
