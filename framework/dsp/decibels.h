// Decibels and linear amplitude.
#pragma once

#include <cmath>

// For example, -6 dB gives about 0.501.
inline double DecibelsToGain(double decibels) {
    return std::pow(10.0, decibels * 0.05);
}
// A gain of zero gives minus infinity.
inline double GainToDecibels(double gain) {
    return 20.0 * std::log10(gain);
}
