// The second-order all-pass section of the bilinear transform, in the section convention of
// biquad.h. Prototype H(s) = (s^2 - d s + 1) / (s^2 + d s + 1) at s = j * (analog frequency /
// centre): unit magnitude everywhere, phase -180 degrees at the centre; the width d takes the
// place of 1/Q (a larger d spreads the phase turn over a wider band).
#pragma once

#include "biquad.h"

// K = tan(pi f / fs) of the centre f (BilinearK); width > 0. With D = 1 + d K + K^2:
//   b0 = (1 - d K + K^2) / D, b1 = (2 K^2 - 2) / D, b2 = 1,
// and the denominator 1 + b1 z^-1 + b0 z^-2, held as a1 = -b1, a2 = -b0.
inline BiquadSection DesignAllpass2(double k, double width) {
    const double kk = k * k;
    const double inv = 1.0 / (1.0 + width * k + kk);
    const double b0 = (1.0 - width * k + kk) * inv;
    const double b1 = (2.0 * kk - 2.0) * inv;
    return BiquadSection{b0, b1, 1.0, -b1, -b0};
}
