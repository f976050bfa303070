/*
 * Builds the reverb's parameter object on a table of its rows and factory presets.
 */
#include "reverb_params.h"

#include "descriptor.h"
#include "reverb_interface.h"

namespace {

const ParamTable kTable = ParamTableOf(reverb::kRows, kReverbPresets);
// Compilation stops unless the reverb's view serves these rows.
static_assert(ParamViewServes<IReverbParams>(reverb::kRows, 0, 0), "the reverb's view is its rows");

} // namespace

ReverbParams::ReverbParams() : DspEffect(kZephReverb, kTable) {}
