#!/usr/bin/env bash
# Checks that the C and C++ files a change touches are formatted by the root .clang-format. "The
# change" is every commit since the base recorded in .ci/format-base (the commit a round of work
# starts from), plus what is not committed yet; files outside it are left as they are.
#   check-format.sh        lists the files that differ and the command that formats them
#   check-format.sh --fix  formats them
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
base=$(tr -d '[:space:]' < .ci/format-base)
if ! git cat-file -e "$base^{commit}" 2>/dev/null; then
  echo "check-format: the base commit $base (.ci/format-base) is not in this clone; fetch the full history (git fetch --unshallow)" >&2
  exit 1
fi
command -v clang-format >/dev/null || { echo "check-format: clang-format is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }

mapfile -t files < <(
  { git diff --name-only --diff-filter=d "$base" -- ; git ls-files --others --exclude-standard; } |
    grep -E '\.(c|cc|cpp|h|hpp)$' | sort -u | while read -r f; do [ -f "$f" ] && echo "$f"; done)
[ ${#files[@]} -gt 0 ] || exit 0

if [ "${1:-}" = --fix ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
bad=()
for f in "${files[@]}"; do
  clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -gt 0 ]; then
  echo "check-format: not formatted by .clang-format (changed since ${base:0:7}):" >&2
  printf '  %s\n' "${bad[@]}" >&2
  echo "fix: bash scripts/check-format.sh --fix   (or: clang-format -i ${bad[*]})" >&2
  exit 1
fi
