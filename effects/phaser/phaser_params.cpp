#include "phaser_params.h"

#include "descriptor.h"

namespace {

const ParamTable kTable = {phaser::kRows, PhaserParams::kRowCount, nullptr, 0, kPhaserPresets};

} // namespace

PhaserParams::PhaserParams() : DspEffect(kZephPhaser, kTable) {}
