// A control's notification to its page, decoded: which control, what the user proposes. The
// proposed value is not yet the control's: the page hands it to the parameter and the refresh
// shows what the parameter took.
#pragma once

#include <windows.h>

#include "control_io.h"

enum class NotifyKind {
    Value,       // FDN_VALUE0/1 (channel), PTN_MARKERPOS (marker): `value`
    Text,        // FDN_TEXT0/1 (channel), PLN_TEXT: `text`
    Click,       // BTN_CLICKED
    Select,      // BRN_SELECT: `row`
    Step,        // PLN_STEP: `up`
    Value2,      // PTN_MARKERPOS2 (marker): `value`
    MarkerDone,  // PTN_MARKERDONE (marker)
    DoubleClick, // PTN_DBLCLK: `value` x fraction, `value2` y fraction
};

struct ControlNotification {
    UINT message;
    NotifyKind kind;
    int id;       // control id; the plot's notifications name no window: the focused control's
    HWND control; // null for the plot's
    int channel;  // fader channel or plot marker
    float value;  // proposed value (may lie outside 0..1)
    float value2; // PTN_DBLCLK: y fraction
    int row;      // proposed row
    bool up;      // upper spin arrow
    char text[kControlTextChars]; // typed text in the ANSI code page
};

// True for the control library's notification messages (the fader's, button's, button row's,
// plate's and plot's), whether or not this decoder knows them.
inline bool IsControlNotification(UINT message) {
    return message >= WM_USER + 2001 && message < WM_USER + 2501;
}

// Decodes `message`; false for anything that is not a known notification.
bool DecodeNotification(UINT message, WPARAM wParam, LPARAM lParam, ControlNotification* out);
