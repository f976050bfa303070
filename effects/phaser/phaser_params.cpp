/*
 * Builds the phaser's parameter table from its rows and factory presets, then hands it to
 * DspEffect.
 */
#include "phaser_params.h"

#include "descriptor.h"
#include "phaser_interface.h"

namespace {

const ParamTable kTable = ParamTableOf(phaser::kRows, kPhaserPresets);
static_assert(ParamViewServes<IPhaserParams>(phaser::kRows, 0, 0), "the phaser's view is its rows");

} // namespace

PhaserParams::PhaserParams() : DspEffect(kZephPhaser, kTable) {}
