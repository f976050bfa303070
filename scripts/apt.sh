# Package installation shared by the scripts (sourced, not run). Only what is missing is
# installed, so a machine that has everything never calls apt at all. When another package
# manager holds the lock (a fresh machine installing its updates at start-up), it waits for it a
# bounded time, saying so in one line, then fails with a line that says why.
#   zeph_apt_install [apt-get install options...] -- PACKAGE...
#   ZEPH_APT_LOCK_WAIT  seconds to wait for the lock (default 600)
#   ZEPH_APT_LOCKS      lock files looked at (default: dpkg's and apt's own)

zeph_apt_missing() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || printf '%s\n' "$p"
  done
}

# Prints "PID LOCKFILE" of the first process holding one of the lock files; nothing when all are
# free. dpkg and apt take fcntl locks, which /proc/locks lists by inode.
zeph_apt_lock_holder() {
  local lock inode
  for lock in ${ZEPH_APT_LOCKS:-/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock}; do
    inode=$(stat -c %i "$lock" 2>/dev/null) || continue
    awk -v inode="$inode" -v lock="$lock" '
      $2 != "->" { for (i = 2; i <= NF; i++) if ($i ~ ("^[0-9a-f]+:[0-9a-f]+:" inode "$")) { print $(i - 1), lock; exit 0 } }
    ' /proc/locks | grep . && return 0
  done
  return 0
}

# Waits until no package manager holds a lock, until DEADLINE (seconds since the epoch; default
# ZEPH_APT_LOCK_WAIT seconds from now); prints the seconds left.
#   zeph_apt_wait_for_lock [DEADLINE]
zeph_apt_wait_for_lock() {
  local limit=${ZEPH_APT_LOCK_WAIT:-600} holder said=
  local deadline=${1:-$(($(date +%s) + limit))}
  while holder=$(zeph_apt_lock_holder) && [ -n "$holder" ]; do
    local pid=${holder%% *} file=${holder#* } name
    name=$(cat "/proc/$pid/comm" 2>/dev/null || echo unknown)
    [ -n "$said" ] || echo "another package manager (process $pid, $name) holds $file; waiting up to ${limit} s for it" >&2
    said=1
    if [ "$(date +%s)" -ge "$deadline" ]; then
      echo "error: the package manager lock $file is still held by process $pid ($name) after ${limit} s;" \
           "install again when it has finished" >&2
      return 1
    fi
    sleep 1
  done
  echo $((deadline - $(date +%s) > 0 ? deadline - $(date +%s) : 1))
}

zeph_apt_install() {
  local options=() missing=() left sudo=
  while [ $# -gt 0 ] && [ "$1" != -- ]; do options+=("$1"); shift; done
  [ "${1:-}" = -- ] && shift
  mapfile -t missing < <(zeph_apt_missing "$@")
  [ ${#missing[@]} -gt 0 ] || return 0
  [ "$(id -u)" = 0 ] || sudo=sudo
  export DEBIAN_FRONTEND=noninteractive
  local deadline=$(($(date +%s) + ${ZEPH_APT_LOCK_WAIT:-600}))
  echo "installing ${missing[*]}" >&2
  # The lock may be taken again between the look and apt's own start: apt waits for the rest of
  # the time itself then.
  left=$(zeph_apt_wait_for_lock "$deadline") || return 1
  $sudo apt-get -o DPkg::Lock::Timeout="$left" update -q || { echo "error: apt-get update failed" >&2; return 1; }
  left=$(zeph_apt_wait_for_lock "$deadline") || return 1
  $sudo apt-get -o DPkg::Lock::Timeout="$left" install -y -q "${options[@]}" "${missing[@]}" ||
    { echo "error: could not install ${missing[*]}" >&2; return 1; }
}
