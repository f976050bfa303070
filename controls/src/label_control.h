// Label ("zephctrl_LABEL"), a skinned static caption, and LED ("zephctrl_LED"), a lamp in one of
// three colours with a caption beside it. Neither takes the focus.
#pragma once

#include "control_base.h"

ControlBase* CreateLabelControl(HWND window, const ControlClass* controlClass);
ControlBase* CreateLedControl(HWND window, const ControlClass* controlClass);
