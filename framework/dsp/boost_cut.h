// Boost-and-cut sections of a parametric equaliser by the bilinear transform (Zoelzer's shelving
// and peak tables), K = tan(pi f / fs) at the corner or centre f. With V = 10^(|G| / 20), s
// normalised to f, the boost forms are
//   low shelf   (s^2 + sqrt(2V) s + V) / (s^2 + sqrt2 s + 1)     V at DC, 1 at Nyquist
//   high shelf  (V s^2 + sqrt(2V) s + 1) / (s^2 + sqrt2 s + 1)   1 at DC, V at Nyquist
//   peak        (s^2 + V s / Q + 1) / (s^2 + s / Q + 1)          V at the centre
// and each cut form is the exact reciprocal of the boost of the same |G|. The form is chosen on
// the bits of the 32-bit gain: a float above +0 boosts; +0, -0 and below cut (so 0 dB is flat).
// `numeratorGain` scales b0, b1, b2 (a master gain folded into a cascade's first section).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "biquad.h"

// True when the float's bits read as a positive int32 (any value above +0).
inline bool IsBoost(float gainDb) {
    int32_t bits;
    std::memcpy(&bits, &gainDb, sizeof bits);
    return bits > 0;
}

namespace boost_cut_detail {

// The section P(z) / Q(z) (boost) or Q(z) / P(z) (cut) of two quadratics given by their z^0, z^-1,
// z^-2 coefficients, normalised by the denominator's first.
inline BiquadSection Ratio(const double p[3], const double q[3], bool boost, double g) {
    const double* n = boost ? p : q;
    const double* d = boost ? q : p;
    const double r = 1.0 / d[0];
    return {g * n[0] * r, g * n[1] * r, g * n[2] * r, -d[1] * r, -d[2] * r};
}

inline double BoostFactor(float gainDb) {
    return std::pow(10.0, std::fabs(static_cast<double>(gainDb)) * 0.05);
}

} // namespace boost_cut_detail

inline BiquadSection DesignLowShelfBoostCut(double cornerHz, double sampleRateHz, float gainDb,
                                            double numeratorGain = 1.0) {
    const double k = BilinearK(cornerHz, sampleRateHz), k2 = k * k;
    const double v = boost_cut_detail::BoostFactor(gainDb);
    const double rv = std::sqrt(2.0 * v) * k, r2 = kButterworthDamping * k;
    const double p[3] = {1.0 + rv + v * k2, 2.0 * (v * k2 - 1.0), 1.0 - rv + v * k2};
    const double q[3] = {1.0 + r2 + k2, 2.0 * (k2 - 1.0), 1.0 - r2 + k2};
    return boost_cut_detail::Ratio(p, q, IsBoost(gainDb), numeratorGain);
}

inline BiquadSection DesignHighShelfBoostCut(double cornerHz, double sampleRateHz, float gainDb,
                                             double numeratorGain = 1.0) {
    const double k = BilinearK(cornerHz, sampleRateHz), k2 = k * k;
    const double v = boost_cut_detail::BoostFactor(gainDb);
    const double rv = std::sqrt(2.0 * v) * k, r2 = kButterworthDamping * k;
    const double p[3] = {v + rv + k2, 2.0 * (k2 - v), v - rv + k2};
    const double q[3] = {1.0 + r2 + k2, 2.0 * (k2 - 1.0), 1.0 - r2 + k2};
    return boost_cut_detail::Ratio(p, q, IsBoost(gainDb), numeratorGain);
}

inline BiquadSection DesignPeakBoostCut(double centreHz, double sampleRateHz, double q, float gainDb,
                                        double numeratorGain = 1.0) {
    const double k = BilinearK(centreHz, sampleRateHz), k2 = k * k;
    const double v = boost_cut_detail::BoostFactor(gainDb);
    const double kq = k / q;
    const double p[3] = {1.0 + v * kq + k2, 2.0 * (k2 - 1.0), 1.0 - v * kq + k2};
    const double d[3] = {1.0 + kq + k2, 2.0 * (k2 - 1.0), 1.0 - kq + k2};
    return boost_cut_detail::Ratio(p, d, IsBoost(gainDb), numeratorGain);
}
