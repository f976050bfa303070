// Filters written from their textbook designs in double precision, as references for the effects'
// own sections. Header only and Win32-free.
#pragma once

#include <cmath>

namespace testkit {

// The second-order Butterworth low pass at `fc`, by the bilinear transform with K = tan(pi fc / fs):
// b0 = b2 = K^2 / D, b1 = 2 K^2 / D, the added feedback a1 = 2 (1 - K^2) / D and
// a2 = -(1 - sqrt2 K + K^2) / D, D = 1 + sqrt2 K + K^2; direct form I, an output below 1e-12 in
// size stored as 0.
struct ButterworthLowPass {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    ButterworthLowPass(double fc, double fs) {
        const double k = std::tan(3.14159265358979323846 * fc / fs), r2 = std::sqrt(2.0);
        const double d = 1 + r2 * k + k * k;
        b0 = b2 = k * k / d;
        b1 = 2 * k * k / d;
        a1 = 2 * (1 - k * k) / d;
        a2 = -(1 - r2 * k + k * k) / d;
    }
    double step(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 + a1 * y1 + a2 * y2;
        if (std::fabs(y) < 1e-12) y = 0;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

} // namespace testkit
