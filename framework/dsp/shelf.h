// Second-order shelving sections by the bilinear transform, K = tan(pi f / fs) at the corner f and
// a positive factor A. Analog prototypes, s normalised to the corner:
//   high shelf  G (s^2 + sqrt2 s + 1) / (A s^2 + sqrt(2A) s + 1)   G at DC, G / A at Nyquist
//   low shelf     (s^2 + sqrt2 s + 1) / (s^2 + sqrt(2A) s + A)     1 / A at DC, 1 at Nyquist
// so |H|^2 = G^2 (1 + W^4) / (1 + A^2 W^4) and (1 + W^4) / (A^2 + W^4), W the prewarped analog
// frequency over the corner. The corner must lie below half the rate (corner_limit.h).
#pragma once

#include <cmath>

#include "biquad.h"

inline BiquadSection DesignHighShelf(double cornerHz, double sampleRateHz, double gain, double a) {
    const double k = BilinearK(cornerHz, sampleRateHz);
    const double k2 = k * k;
    const double r2 = std::sqrt(2.0) * k;
    const double r2a = std::sqrt(2.0 * a) * k;
    const double n = 1.0 / (a + r2a + k2);
    return {gain * (1.0 + r2 + k2) * n, 2.0 * gain * (k2 - 1.0) * n, gain * (1.0 - r2 + k2) * n,
            2.0 * (a - k2) * n, -(a - r2a + k2) * n};
}

inline BiquadSection DesignLowShelf(double cornerHz, double sampleRateHz, double a) {
    const double k = BilinearK(cornerHz, sampleRateHz);
    const double k2 = k * k;
    const double r2 = std::sqrt(2.0) * k;
    const double r2a = std::sqrt(2.0 * a) * k;
    const double n = 1.0 / (1.0 + r2a + a * k2);
    return {(1.0 + r2 + k2) * n, 2.0 * (k2 - 1.0) * n, (1.0 - r2 + k2) * n, 2.0 * (1.0 - a * k2) * n,
            -(1.0 - r2a + a * k2) * n};
}
