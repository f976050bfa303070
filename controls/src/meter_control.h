// Level meters fed by the page's meter timer: the single bar ("zephctrl_METER"), the same bar for
// gain reduction ("zephctrl_REDUCMETER"), and the two-channel VU meter with its peak readout
// ("zephctrl_VUMETER"). Display only; independent of the skin.
#pragma once

#include "control_base.h"

ControlBase* CreateMeterControl(HWND window, const ControlClass* controlClass);
ControlBase* CreateReducMeterControl(HWND window, const ControlClass* controlClass);
ControlBase* CreateVuMeterControl(HWND window, const ControlClass* controlClass);
