// An effect's own input and output meters (interface layout B): their levels as a meter tick reads
// them, and the "Reset" buttons under them: each shows "Reset" in both states, and its click sets
// that side's peak hold to 0, so that the next meter tick shows the peak of the blocks since.
// User-interface thread.
#pragma once

#include <windows.h>

#include "control_io.h"
#include "control_notification.h"
#include "effect_page.h"

// One side's levels: left, right (a level read marks the side as read) and the peak hold.
struct OwnMeterLevels {
    float left = 0.0f, right = 0.0f, peak = 0.0f;
};
template <class I> OwnMeterLevels ReadOwnMeter(I* p, bool input) {
    OwnMeterLevels v;
    if (input) {
        p->GetInputMeter(&v.left, 0);
        p->GetInputMeter(&v.right, 1);
        p->GetInputPeakHold(&v.peak);
    } else {
        p->GetOutputMeter(&v.left, 0);
        p->GetOutputMeter(&v.right, 1);
        p->GetOutputPeakHold(&v.peak);
    }
    return v;
}
// The levels on a VU meter (ShowVuMeter); nothing for a null meter.
inline void ShowOwnMeter(HWND meter, const OwnMeterLevels& v, bool redrawRight) {
    ShowVuMeter(meter, v.left, v.right, v.peak, redrawRight);
}

struct PeakHoldResetButtons {
    int input;  // under the input meter
    int output; // under the output meter
};

// The texts of both buttons; a button the page lacks is skipped.
inline void SetPeakHoldResetTexts(EffectPage& page, PeakHoldResetButtons buttons) {
    for (int id : {buttons.input, buttons.output})
        SetButtonTexts(page.control(id), L"Reset", L"Reset");
}

// A click of either button resets its side's peak hold (nothing while `p` is null, no filter
// connected) and is handled: true. False for any other notification.
template <class I>
bool HandlePeakHoldReset(I* p, const ControlNotification& n, PeakHoldResetButtons buttons) {
    if (n.kind != NotifyKind::Click || (n.id != buttons.input && n.id != buttons.output)) return false;
    if (p) n.id == buttons.input ? p->ResetInputPeakHold() : p->ResetOutputPeakHold();
    return true;
}
