// Fader ("zephctrl_FADER"): a vertical fader for one parameter or for one that exists per channel
// (mono, stereo with linked dragging, dual), with scale, allowed range, default marker, channel
// buttons and a value box with an in-place edit. Reports every proposed value to its parent and
// shows a value only when the parent sets it.
#pragma once

#include "control_base.h"

ControlBase* CreateFaderControl(HWND window, const ControlClass* controlClass);
