#!/usr/bin/env bash
# The effect kit's configure step over a copy of an effect folder, a case a run: every plug-in's
# folder as it is gives its descriptor's name and its signal-processing files; on the gate's, a
# misnamed DSP file, a missing header, a descriptor under another name, rows under another name and
# a page count the build cannot use each stop the configure step with the reason.
#   effect_kit_check.sh <repository root> <work folder> <folder>|<name>|<rows>...
set -uo pipefail
root=$1
work=$2
shift 2
[ $# -gt 0 ] || { echo "FAIL: no plug-in folders given"; exit 1; }
failures=0
# missing_text OUTPUT TEXTS: the first of the tab-separated TEXTS that OUTPUT lacks; fails when
# it holds them all.
missing_text() {
  local flat text
  flat=$(tr -s ' \n' '  ' <<<"$1")
  IFS=$'\t' read -r -a texts <<<"$2"
  for text in "${texts[@]}"; do
    grep -qF -- "$text" <<<"$flat" || { echo "$text"; return 0; }
  done
  return 1
}
# case name, the effect folder, what to do to the copy (eval'd in it), NAME, ROWS, the texts the
# output must hold (tab between them), whether the configure step must succeed
check_folder() {
  local name=$1 folder=$2 change=$3 plugin=$4 rows=$5 expect=$6 succeed=$7
  local dir=$work/$name stem
  stem=$(basename "$folder")
  rm -rf "$dir"
  mkdir -p "$dir"
  cp -r "$folder" "$dir/$stem"
  (cd "$dir/$stem" && eval "$change")
  local out status
  out=$(cmake -S "$root/tests/cmake/effect_kit" -B "$dir/build" -DZEPH_ROOT="$root" -DEFFECT_DIR="$dir/$stem" \
    -DEFFECT_NAME="$plugin" -DEFFECT_ROWS="$rows" 2>&1)
  status=$?
  if { [ "$succeed" = yes ] && [ $status -ne 0 ]; } || { [ "$succeed" = no ] && [ $status -eq 0 ]; }; then
    echo "FAIL case $name: configure exit $status"
    echo "$out" | tail -n 20
    failures=$((failures + 1))
  # CMake wraps its messages: the text is looked for with every run of blanks and line ends as one space.
  elif missing=$(missing_text "$out" "$expect"); then
    echo "FAIL case $name: no \"$missing\" in"
    echo "$out" | tail -n 20
    failures=$((failures + 1))
  else
    echo "ok case $name"
  fi
}
# check_folder on the gate's folder.
check() {
  check_folder "$1" "$root/effects/gate" "${@:2}"
}
for plugin in "$@"; do
  IFS='|' read -r folder name rows <<<"$plugin"
  stem=$(basename "$folder")
  check_folder "as_is_$name" "$folder" true "$name" "$rows" \
    "descriptor: $name "$'\t'"dsp: ${stem}_program.h;${stem}_derive.h;${stem}_derive.cpp;${stem}_dsp.h;${stem}_dsp.cpp" yes
done
check as_is true ZephGate gate::kRows \
  'descriptor: ZephGate 1 "" 103; dsp: gate_program.h;gate_derive.h;gate_derive.cpp;gate_dsp.h;gate_dsp.cpp' yes
check misnamed_dsp 'cp gate_dsp.cpp gates_dsp.cpp' ZephGate gate::kRows \
  'gates_dsp.cpp: named like a part of the signal processing' no
check misnamed_kernels 'echo > gate_kernel.cpp' ZephGate gate::kRows \
  'gate_kernel.cpp: named like a part of the signal processing' no
check missing_header 'rm gate_derive.h' ZephGate gate::kRows 'no gate_derive.h' no
check other_name true ZephGates gate::kRows 'the descriptor kZephGates with the rows gate::kRows does not compile' no
check other_rows true ZephGate gates::kRows 'the descriptor kZephGate with the rows gates::kRows does not compile' no
check three_pages "sed -i 's|\\.withOwnMeter()|&.with(\\&PluginDescriptor::pageCount, 3)|' descriptor.cpp" ZephGate gate::kRows \
  'page count 3 is not 1 or 2' no
check two_pages_untitled "sed -i 's|\\.withOwnMeter()|&.withPage2(nullptr)|' descriptor.cpp" ZephGate gate::kRows \
  'a two-page plug-in needs a page-2 title' no
[ $failures -eq 0 ]
