// The phaser's editor page ("ZephPhaser"): gain; mix, centre frequency, notch width and the
// section count; the LFO's speed, the two intensities, the channel phase, the Output switch and
// the LFO shape.
#pragma once

#include "descriptor.h"
#include "effect_page.h"
#include "page_binding.h"
#include "phaser_program.h"
#include "phaser_interface.h"

// The controls are the ones the parameters' rows name (phaser_program.h).
ZEPH_ROW_CONTROLS(PhaserControl, phaser, PhaserRows, Gain, Mix, Frequency, Notch, Stages, Speed, FreqInt,
                  NotchInt, Phase, Shape, Output);

extern const EditorLayout kPhaserPageLayout;
// The controls bound to the phaser's groups (phaser_page_layout.cpp).
extern const PageBindingTable<IPhaserParams> kPhaserPageBindings;

using PhaserPage = TablePage<IPhaserParams, kZephPhaser, kPhaserPageLayout, kPhaserPageBindings>;
