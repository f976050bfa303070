// The second flanger's own formulas, written out for the tests: the physical values of a program
// (the flanger's model reads the words both flangers share), the waveshaper's exponent, the low
// pass's cutoff and its section from the analog prototype by the bilinear transform, and the tail
// rule.
#pragma once

#include <algorithm>
#include <cmath>

#include "../flanger/flanger_model.h"
#include "reference_filters.h"

namespace flanger2_model {

inline double Clamp01(float v) {
    return !(v >= 0.0f) ? 0.0 : v > 1.0f ? 1.0 : static_cast<double>(v);
}

template <class Program> double Exponent(const Program& p) {
    return 1.0 - 0.3 * Clamp01(p.distortion);
}

template <class Program> double CutoffHz(const Program& p, double fs) {
    return 1000.0 * std::min(std::pow(8.0, Clamp01(p.lowPass)), fs / 2100.0);
}

// |H| of the second-order Butterworth low pass at f: 1 / sqrt(1 + (tan(pi f / fs) / K)^4).
inline double LowPassMagnitude(double f, double fc, double fs) {
    const double pi = 3.14159265358979323846;
    const double r = std::tan(pi * f / fs) / std::tan(pi * fc / fs);
    return 1.0 / std::sqrt(1.0 + r * r * r * r);
}

// The loop's section: the Butterworth design at the cutoff.
using LowPass = testkit::ButterworthLowPass;

inline double Shape(double y, double e) {
    return y > 0 ? std::pow(y, e) : -std::pow(-y, e);
}

// Frames after the end of the stream: min(60 fs, max(N depth, needed)), the first term only where
// it is a finite positive number (N = -ln(1000 wet) / ln(min(fb, 0.99))); needed = 0 for
// |wet| <= 0.001, else max(Dmax, trunc(N' Dmax)) with N' = ln(1000 |wet|) / -ln(min(|fb|, 0.99)),
// 0 without feedback, and Dmax = floor(base + 1.0046 depth) + 1 + ceil(1.6 fs / fc).
template <class Program> long long Tail(const Program& p, double fs) {
    const flanger_model::Values v = flanger_model::FromProgram(p, fs);
    const double g = std::pow(10.0, v.gainDb / 20), wet = (v.invert ? -1 : 1) * g * v.mix, fb = v.feedback;
    const double base = v.delayMs * fs / 1000, depth = fs * 0.48 / 1000;
    double partCount = -std::log(1000 * wet) / std::log(std::min(fb, 0.99)) * depth;
    if (!(partCount > 0) || std::isinf(partCount)) partCount = 0;
    double needed = 0;
    if (std::fabs(wet) > 0.001) {
        const double dmax = std::floor(base + 1.0046 * depth) + 1 + std::ceil(1.6 * fs / CutoffHz(p, fs));
        const double n =
            fb == 0 ? 0 : std::log(1000 * std::fabs(wet)) / -std::log(std::min(std::fabs(fb), 0.99));
        needed = std::max(dmax, std::trunc(n * dmax));
    }
    return static_cast<long long>(std::min(60 * fs, std::max(std::trunc(partCount), needed)));
}

} // namespace flanger2_model
