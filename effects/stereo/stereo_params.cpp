#include "stereo_params.h"

#include "descriptor.h"

namespace {

const ParamTable kTable = {stereo::kRows, StereoParams::kRowCount, nullptr, 0, kStereoPresets};

} // namespace

StereoParams::StereoParams() : DspEffect(kZephStereo, kTable) {}
