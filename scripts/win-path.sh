# The Windows form of a Unix path in the build's own Wine prefixes (sourced, not run). Wine gives
# every prefix the drive Z: at the root of the file system, so the form is Z: and the absolute
# path with backslashes, worked out here rather than by winepath: winepath is a Wine program of
# its own, one more start per path, and it has been seen to print nothing on a loaded machine.
# Symbolic links are kept as given, as Windows programs see them.
#   win_path PATH
win_path() {
  local path
  path=$(realpath -m -s -- "$1") || return 1
  printf 'Z:%s\n' "${path//\//\\}"
}
