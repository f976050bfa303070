// The first- and second-order low-pass and high-pass sections of biquad.h from their prewarping
// constant K = tan(pi f / fs) itself, for a design that gets K some other way (a control-rate
// sweep with FastTan). Same formulas as DesignLowpass1 and the others, which call these.
#pragma once

#include "biquad.h"

inline BiquadSection HighpassFromK1(double k, double gain = 1.0) {
    const double n = 1.0 / (1.0 + k);
    return {gain * n, -gain * n, 0.0, (1.0 - k) * n, 0.0};
}

inline BiquadSection LowpassFromK1(double k, double gain = 1.0) {
    const double n = 1.0 / (1.0 + k);
    return {gain * k * n, gain * k * n, 0.0, (1.0 - k) * n, 0.0};
}

inline BiquadSection HighpassFromK2(double k, double gain = 1.0, double damping = kButterworthDamping) {
    const double d = 1.0 / (1.0 + damping * k + k * k);
    return {gain * d, -2.0 * gain * d, gain * d, 2.0 * (1.0 - k * k) * d, -(1.0 - damping * k + k * k) * d};
}

inline BiquadSection LowpassFromK2(double k, double gain = 1.0, double damping = kButterworthDamping) {
    const double d = 1.0 / (1.0 + damping * k + k * k);
    const double k2d = gain * k * k * d;
    return {k2d, 2.0 * k2d, k2d, 2.0 * (1.0 - k * k) * d, -(1.0 - damping * k + k * k) * d};
}
