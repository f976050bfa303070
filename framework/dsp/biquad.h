// One second-order filter section and its bilinear-transform designs.
//   y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] + a1 y[n-1] + a2 y[n-2]
// so H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 - a1 z^-1 - a2 z^-2): a1 and a2 carry the sign with
// which they are added. A first-order section has b2 = a2 = 0.
#pragma once

#include <cmath>
#include <complex>

#include "denormal.h"

struct BiquadSection {
    double b0, b1, b2, a1, a2;
};

// Direct-form I history of one section.
struct BiquadState {
    double x1, x2, y1, y2;
};

// One sample through a section; an output below `flushBelow` in magnitude is stored (and
// returned) as exact zero.
inline double ProcessBiquad(const BiquadSection& s, BiquadState& st, double x, double flushBelow = 1e-12) {
    double y = s.b0 * x + s.b1 * st.x1 + s.b2 * st.x2 + s.a1 * st.y1 + s.a2 * st.y2;
    y = FlushBelow(y, flushBelow);
    st.x2 = st.x1;
    st.x1 = x;
    st.y2 = st.y1;
    st.y1 = y;
    return y;
}

// Bilinear-transform prewarping constant K = tan(pi f / fs).
inline double BilinearK(double cornerHz, double sampleRateHz) {
    return std::tan(3.14159265358979323846 * cornerHz / sampleRateHz);
}

// Damping of the second-order Butterworth section, sqrt 2.
constexpr double kButterworthDamping = 1.41421356237309504880;

// First-order high-pass and low-pass, G s / (s + 1) and G / (s + 1) at the corner (-3 dB there
// for G = 1).
BiquadSection DesignHighpass1(double cornerHz, double sampleRateHz, double gain = 1.0);
BiquadSection DesignLowpass1(double cornerHz, double sampleRateHz, double gain = 1.0);
// Second-order high-pass and low-pass with damping d (1 / Q), G s^2 / (s^2 + d s + 1) and
// G / (s^2 + d s + 1) at the corner; the defaults are the Butterworth sections (-3 dB there).
BiquadSection DesignHighpass2(double cornerHz, double sampleRateHz, double gain = 1.0,
                              double damping = kButterworthDamping);
BiquadSection DesignLowpass2(double cornerHz, double sampleRateHz, double gain = 1.0,
                             double damping = kButterworthDamping);

// Complex response of a section at `frequencyHz`.
std::complex<double> BiquadResponse(const BiquadSection& s, double frequencyHz, double sampleRateHz);
