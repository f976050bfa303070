/*
 * Builds the flanger's parameter table from its rows and factory presets and passes it to the
 * effect base.
 */
#include "flanger_params.h"

#include "descriptor.h"
#include "flanger_interface.h"

namespace {

const ParamTable kTable = ParamTableOf(flanger::kRows, kFlangerPresets);
static_assert(ParamViewServes<IFlangerParams>(flanger::kRows, 0, 0), "the flanger's view is its rows");

} // namespace

FlangerParams::FlangerParams() : DspEffect(kZephFlanger, kTable) {}
