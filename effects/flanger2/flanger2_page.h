// The second flanger's editor page: eight faders (Gain, Mix, Speed, Delay, Feedback, LowPass,
// Distortion, Phase), the Output and Fx-Phase switches and the LFO-Shape row, in three panels, with
// the second series' value labels; nothing is sent as MIDI.
#pragma once

#include "descriptor.h"
#include "effect_page.h"
#include "flanger2_interface.h"
#include "page_binding.h"
#include "flanger2_program.h"

// The controls are the ones the parameters' rows name (flanger2_program.h).
ZEPH_ROW_CONTROLS(AmbrotFlangerControl, flanger2, AmbrotFlangerRows, Gain, Mix, Speed, Delay, Feedback,
                  LowPass, Distortion, Phase, Output, FxPhase, LfoShape);

extern const EditorLayout kAmbrotFlangerPageLayout;
extern const PageBindingTable<IAmbrotFlangerParams> kAmbrotFlangerPageBindings;

using AmbrotFlangerPage =
    TablePage<IAmbrotFlangerParams, kAmbrotFlanger, kAmbrotFlangerPageLayout, kAmbrotFlangerPageBindings>;
