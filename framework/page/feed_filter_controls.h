// What the pages of the delays share for their feed filters: the rows of the filter-mode button
// rows ("off", "6 dB", "12 dB") and the low-pass fader's upper limit from the input's rate.
// User-interface thread.
#pragma once

#include <windows.h>

// BRM_SETCOUNT 3 and the three mode texts.
void SetFilterModeRows(HWND rowControl);
// The low-pass fader (8^x kHz) stops where the corner reaches its limit, rate / 2100 kHz:
// log8(rate / 2100), on channel 0, with redraw.
void LimitLowpassFader(HWND fader, double inputRateHz);
