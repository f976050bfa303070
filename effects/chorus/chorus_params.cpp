/*
 * Builds the chorus's parameter object over one table of its rows and its factory programs.
 */
#include "chorus_params.h"

#include "descriptor.h"
#include "chorus_interface.h"

namespace {

const ParamTable kTable = ParamTableOf(chorus::kRows, kChorusPresets);
// The build fails unless the IChorusParams view matches the chorus rows.
static_assert(ParamViewServes<IChorusParams>(chorus::kRows, 0, 0), "the chorus's view is its rows");

} // namespace

ChorusParams::ChorusParams() : DspEffect(kZephChorus, kTable) {}
