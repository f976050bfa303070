#!/usr/bin/env bash
# The effect kit's configure step over a copy of one effect folder, a case a run: the folder as it
# is gives its descriptor's values and its signal-processing files; a misnamed DSP file, a missing
# header, a descriptor under another name, rows under another name and a page count the build
# cannot use each stop the configure step with the reason.
#   effect_kit_check.sh <repository root> <work folder>
set -uo pipefail
root=$1
work=$2
failures=0
# case name, what to do to the copy (eval'd in it), NAME, ROWS, the text the output must hold,
# whether the configure step must succeed
check() {
  local name=$1 change=$2 plugin=$3 rows=$4 expect=$5 succeed=$6
  local dir=$work/$name
  rm -rf "$dir"
  mkdir -p "$dir"
  cp -r "$root/effects/gate" "$dir/gate"
  (cd "$dir/gate" && eval "$change")
  local out status
  out=$(cmake -S "$root/tests/cmake/effect_kit" -B "$dir/build" -DZEPH_ROOT="$root" -DEFFECT_DIR="$dir/gate" \
    -DEFFECT_NAME="$plugin" -DEFFECT_ROWS="$rows" 2>&1)
  status=$?
  if { [ "$succeed" = yes ] && [ $status -ne 0 ]; } || { [ "$succeed" = no ] && [ $status -eq 0 ]; }; then
    echo "FAIL case $name: configure exit $status"
    echo "$out" | tail -n 20
    failures=$((failures + 1))
  # CMake wraps its messages: the text is looked for with every run of blanks and line ends as one space.
  elif ! tr -s ' \n' '  ' <<<"$out" | grep -qF -- "$expect"; then
    echo "FAIL case $name: no \"$expect\" in"
    echo "$out" | tail -n 20
    failures=$((failures + 1))
  else
    echo "ok case $name"
  fi
}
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
