/*
 * Builds the stereo parameter object over a table of its rows and presets.
 */
#include "stereo_params.h"

#include "descriptor.h"
#include "stereo_interface.h"

namespace {

const ParamTable kTable = ParamTableOf(stereo::kRows, kStereoPresets);
// A compile-time check that the parameter view matches the rows.
static_assert(ParamViewServes<IStereoParams>(stereo::kRows, 0, 0), "the stereo processor's view is its rows");

} // namespace

StereoParams::StereoParams() : DspEffect(kZephStereo, kTable) {}
