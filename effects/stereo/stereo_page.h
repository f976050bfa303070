// The stereo processor's one editor page ("ZephStereo"): gain, mix, phase time, spatial shift
// and the split frequency, one fader each, all bound to their groups by the page's table.
#pragma once

#include "descriptor.h"
#include "effect_page.h"
#include "page_binding.h"
#include "stereo_program.h"
#include "stereo_interface.h"

// The controls are the ones the parameters' rows name (stereo_program.h).
ZEPH_ROW_CONTROLS(StereoControl, stereo, StereoRows, Gain, Mix, Phase, Spatial, LowFreq);

extern const EditorLayout kStereoPageLayout;
extern const PageBindingTable<IStereoParams> kStereoPageBindings;

// The framework page with the binding table: every fader's move or typed text goes to its
// group's setter or parser, then its MIDI send, then the fader's refresh; everything else is the
// framework's.
using StereoPage = TablePage<IStereoParams, kZephStereo, kStereoPageLayout, kStereoPageBindings>;
