// A Schroeder all-pass diffuser on a delay line whose full length is the delay:
//   w[n] = x[n] + c w[n - L],  y[n] = (1 - c^2) w[n - L] - c x[n]
// so H(z) = (z^-L - c) / (1 - c z^-L), |H| = 1 at every frequency for |c| < 1. The line is read
// and written at its write position; the caller advances it once per frame.
#pragma once

#include "delay_line.h"
#include "denormal.h"

struct AllpassCoefficients {
    double c;
    double oneMinusC2; // 1 - c^2
};

inline AllpassCoefficients MakeAllpass(double c) {
    return {c, 1.0 - c * c};
}

// One sample through the diffuser whose oldest sample (the one written its whole length ago) is
// `slot`, replaced by the new feedback value; below `flushBelow` in magnitude that is written as
// exact zero. For a block routine that indexes the line itself.
inline double ProcessAllpassAt(const AllpassCoefficients& k, float& slot, double x,
                               double flushBelow = 1e-9) {
    const double z = slot;
    slot = static_cast<float>(FlushBelow(x + k.c * z, flushBelow));
    return k.oneMinusC2 * z - k.c * x;
}

// One sample through the diffuser on its line (read and written at the write position).
inline double ProcessAllpass(const AllpassCoefficients& k, DelayLine& line, double x,
                             double flushBelow = 1e-9) {
    return ProcessAllpassAt(k, line.data()[line.writePosition()], x, flushBelow);
}
