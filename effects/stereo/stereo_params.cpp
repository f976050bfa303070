#include "stereo_params.h"

#include "descriptor.h"
#include "stereo_interface.h"

namespace {

const ParamTable kTable = {stereo::kRows, StereoParams::kRowCount, nullptr, 0, kStereoPresets};
static_assert(ParamViewServes<IStereoParams>(stereo::kRows, 0, 0), "the stereo processor's view is its rows");

} // namespace

StereoParams::StereoParams() : DspEffect(kZephStereo, kTable) {}
