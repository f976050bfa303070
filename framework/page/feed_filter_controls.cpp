/*
 * Fills the feed filters' mode button rows and caps the low-pass fader at the position that
 * matches the input rate.
 */
#include "feed_filter_controls.h"

#include <cmath>

#include "control_io.h"

namespace {
const wchar_t* const kModeRows[3] = {L"off", L"6 dB", L"12 dB"};
} // namespace

void SetFilterModeRows(HWND rowControl) {
    SetRowTexts(rowControl, kModeRows, 3);
}

void LimitLowpassFader(HWND fader, double inputRateHz) {
    // For 48000 Hz, log8(22.86) ≈ 1.50.
    const float limit = static_cast<float>(std::log(inputRateHz / 2100.0) / std::log(8.0));
    SetFaderUpperLimit(fader, 0, limit, true);
}
