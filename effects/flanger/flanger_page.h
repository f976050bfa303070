// The flanger's editor page: six faders (Gain, Mix, Speed, Delay, Feedback, Phase), the Output and
// Fx-Phase switches and the LFO-Shape row, in three panels.
#pragma once

#include "descriptor.h"
#include "effect_page.h"
#include "flanger_interface.h"
#include "page_binding.h"
#include "flanger_program.h"

// The controls are the ones the parameters' rows name (flanger_program.h).
ZEPH_ROW_CONTROLS(FlangerControl, flanger, FlangerRows, Gain, Mix, Speed, Delay, Feedback, Phase, Output,
                  FxPhase, LfoShape);

extern const EditorLayout kFlangerPageLayout;
extern const PageBindingTable<IFlangerParams> kFlangerPageBindings;

using FlangerPage = TablePage<IFlangerParams, kZephFlanger, kFlangerPageLayout, kFlangerPageBindings>;
