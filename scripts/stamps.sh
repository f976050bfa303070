# Stamps that let the main job skip a set-up step, silently, when it has nothing to do (sourced,
# not run). Each holds only while nothing it stands for has changed since it was taken:
#   stamp_deps_current ROOT STAMP      the packages: the stamp is newer than the package database
#                                      (an install or a removal rewrites it) and than the scripts
#                                      that list the packages
#   stamp_build_current ROOT STAMP KEY BIN
#                                      the build: the stamp holds KEY (the build's settings), the
#                                      build folder is configured, every program of BIN's list of
#                                      plug-ins and the host exist, and nothing in the source
#                                      folders (a file, or a folder: a file added or removed) nor
#                                      the package database is newer than the stamp
#   stamp_build_begin STAMP KEY        before a build: a new stamp, taken before the build reads
#                                      a source, so that an edit made while it runs is seen next
#   stamp_build_done STAMP             after a build that succeeded: the new stamp is kept
#   ZEPH_DPKG_STATUS  the package database (default /var/lib/dpkg/status)

stamp_deps_current() {
  local root=$1 stamp=$2 dpkg=${ZEPH_DPKG_STATUS:-/var/lib/dpkg/status}
  [ "$stamp" -nt "$dpkg" ] && ! [ "$root/scripts/install-deps.sh" -nt "$stamp" ] &&
    ! [ "$root/scripts/apt.sh" -nt "$stamp" ]
}

stamp_build_current() {
  local root=$1 stamp=$2 key=$3 bin=${4%/} name f held= folders=() dpkg=${ZEPH_DPKG_STATUS:-/var/lib/dpkg/status}
  # Read with the shell's own means: on the main job's every run, a process start is the dearest
  # part of the check.
  [ -f "$stamp" ] && read -r held <"$stamp"
  [ "$held" = "$key" ] && [ -f "${bin%/*}/build.ninja" ] &&
    [ -f "$bin/zephhost.exe" ] && [ -s "$bin/zeph_plugins.txt" ] && ! [ "$dpkg" -nt "$stamp" ] ||
    return 1
  while read -r name; do
    [ -z "$name" ] || [ -f "$bin/$name.dll" ] || return 1
  done <"$bin/zeph_plugins.txt"
  for f in CMakeLists.txt cmake controls effects framework platform tools setup uninstall tests; do
    [ -e "$root/$f" ] && folders+=("$root/$f")
  done
  [ -z "$(find "${folders[@]}" -newer "$stamp" -print -quit)" ]
}

stamp_build_begin() { printf '%s\n' "$2" >"$1.$$"; }
stamp_build_done() { mv -f -- "$1.$$" "$1"; }
