// The reverb's editor page: faders for gain, mix, time, diffusion, colour and damping, a button
// row for the room type and the Output switch.
#pragma once

#include "descriptor.h"
#include "effect_page.h"
#include "page_binding.h"
#include "reverb_program.h"
#include "reverb_interface.h"

// The controls are the ones the parameters' rows name (reverb_program.h).
ZEPH_ROW_CONTROLS(ReverbControl, reverb, ReverbRows, Gain, Mix, Type, Time, Diffusion, Color, Damp, Output);

extern const EditorLayout kReverbPageLayout;
extern const PageBindingTable<IReverbParams> kReverbPageBindings;

using ReverbPage = TablePage<IReverbParams, kZephReverb, kReverbPageLayout, kReverbPageBindings>;
