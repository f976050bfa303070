// Value plate ("zephctrl_PLATE"): a display text in a raised box with spin arrows. The arrows
// step the value (once on a click, every 100 ms while held) and a click on the box opens an
// in-place edit; both reach the parent as notifications.
#pragma once

#include "control_base.h"

ControlBase* CreatePlateControl(HWND window, const ControlClass* controlClass);
