#include "meter_logic.h"

#include <cmath>

namespace logic {

// Levels are taken in single precision, as they arrive: 0.1 must read exactly -40 (a double
// logarithm of the float 0.1 lands a hair above and truncates to -39).

int meterBarHeight(float value) {
    float d = value > 0.0f ? 40.0f * std::log10(value) : -70.0f;
    if (!(d >= -70.0f)) d = -70.0f;
    if (d > 0.0f) d = 0.0f;
    return -3 * static_cast<int>(d);
}

int vuBarHeight(float level) {
    float d = level > 0.0f ? 20.0f * std::log10(level) : -50.0f;
    if (!(d >= -50.0f)) d = -50.0f;
    if (d > 10.0f) d = 10.0f;
    return static_cast<int>(d) * 3 + 150;
}

PeakReadout vuPeakReadout(float peak) {
    PeakReadout r;
    float a = peak > 0.0f ? -20.0f * std::log10(peak) : 99.0f;
    if (!(a <= 99.0f)) a = 99.0f; // not a number too
    if (a < 0.0f) {
        r.over = true;
        a = 0.0f;
    }
    const int n = static_cast<int>(a);
    r.units = n % 10;
    r.tens = n / 10;
    return r;
}

} // namespace logic
