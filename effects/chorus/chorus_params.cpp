#include "chorus_params.h"

#include "descriptor.h"

namespace {

const ParamTable kTable = {chorus::kRows, ChorusParams::kRowCount, nullptr, 0, kChorusPresets};

} // namespace

ChorusParams::ChorusParams() : DspEffect(kZephChorus, kTable) {}
