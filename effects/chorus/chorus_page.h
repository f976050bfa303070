// The chorus's editor page: six faders (Gain, Mix, Speed, Depth, Delay, Width), the Output switch
// and the Voices row, in three panels.
#pragma once

#include "chorus_interface.h"
#include "descriptor.h"
#include "effect_page.h"
#include "page_binding.h"
#include "chorus_program.h"

// The controls are the ones the parameters' rows name (chorus_program.h).
ZEPH_ROW_CONTROLS(ChorusControl, chorus, ChorusRows, Gain, Mix, Speed, Depth, Delay, Width, Voices, Output);

extern const EditorLayout kChorusPageLayout;
extern const PageBindingTable<IChorusParams> kChorusPageBindings;

// The bound page as it is: the layout's texts, the Output switch and the stereo-only Width fader
// come from the layout and the table.
using ChorusPage = TablePage<IChorusParams, kZephChorus, kChorusPageLayout, kChorusPageBindings>;
