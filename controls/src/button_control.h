// Push button ("zephctrl_BUTTON"), which shows one of two texts by its state and reports clicks,
// and button row ("zephctrl_BUTTONROW"), a column of 24-pixel buttons with one drawn selected.
// Neither changes its state on a click: the parent sets it back.
#pragma once

#include "control_base.h"

ControlBase* CreateButtonControl(HWND window, const ControlClass* controlClass);
ControlBase* CreateButtonRowControl(HWND window, const ControlClass* controlClass);
