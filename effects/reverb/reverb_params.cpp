#include "reverb_params.h"

#include "descriptor.h"

namespace {

const ParamTable kTable = {reverb::kRows, ReverbParams::kRowCount, nullptr, 0, kReverbPresets};

} // namespace

ReverbParams::ReverbParams() : DspEffect(kZephReverb, kTable) {}
