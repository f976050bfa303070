#include "flanger_params.h"

#include "descriptor.h"

namespace {

const ParamTable kTable = {flanger::kRows, FlangerParams::kRowCount, nullptr, 0, kFlangerPresets};

} // namespace

FlangerParams::FlangerParams() : DspEffect(kZephFlanger, kTable) {}
