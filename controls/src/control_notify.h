// Notifications that survive their handler: a parent may destroy a control while it handles one
// of its notifications, so after every synchronous notification the control touches itself only
// when its window still holds it.
#pragma once

#include <windows.h>

#include <cmath>

#include "control_base.h"

// True when `window` still exists and still holds `control` (compared as a pointer value only).
inline bool ControlStillHeld(HWND window, const ControlBase* control) {
    return IsWindow(window) &&
           GetWindowLongPtrW(window, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(control);
}

// Sends `code` to the parent of `control`; false when the control is gone afterwards.
inline bool SendNotification(ControlBase* control, UINT code, WPARAM wParam, LPARAM lParam) {
    HWND window = control->window();
    if (HWND parent = GetParent(window)) SendMessageW(parent, code, wParam, lParam);
    return ControlStillHeld(window, control);
}

// A float notification: nothing is sent for a value that is not finite (true: the control is
// still there). inWParam: the float in wParam and `other` in lParam, else the other way round.
inline bool SendFloatNotification(ControlBase* control, UINT code, float value, bool inWParam, LPARAM other) {
    if (!std::isfinite(value)) return true;
    const LPARAM bits = ZephFloatToBits(value);
    return inWParam ? SendNotification(control, code, static_cast<WPARAM>(bits), other)
                    : SendNotification(control, code, static_cast<WPARAM>(other), bits);
}

// Reads a float setter argument; false for a value that is not finite.
inline bool FiniteFloatParam(LPARAM lParam, float* value) {
    *value = ZephBitsToFloat(lParam);
    return std::isfinite(*value);
}
