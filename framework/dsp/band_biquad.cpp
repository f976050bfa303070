/*
 * Designs the band-pass and band-reject sections declared in band_biquad.h. The two second-order
 * designs share band2, which returns the feedback terms, the normalisation n = 1 / (1 + tb) and
 * cos w0; they differ only in their numerators. The two fourth-order designs share band4, which
 * writes both cascade sections and differs only in the numerator it gives each one.
 */
#include "band_biquad.h"

#include <cmath>

namespace {

// The constants of the original design tables, kept so that stored programs sound the same.
constexpr double kTwoPi = 6.28318530718;
constexpr double kSqrt2 = 1.414213562373;
constexpr double kHalfSqrt2 = 0.7071067811865;

struct SecondOrderBand {
    double a1, a2, norm, cosW0;
};

SecondOrderBand band2(double centreHz, double sampleRateHz, double q) {
    const double w0 = kTwoPi * centreHz / sampleRateHz;
    // tb prewarps half the bandwidth w0 / Q. For example, at f = 1000 Hz, fs = 48000 Hz and Q = 2,
    // w0 is about 0.1309, tb about 0.0327 and n about 0.968.
    const double tb = std::tan(w0 / (2.0 * q));
    const double n = 1.0 / (1.0 + tb);
    const double c = std::cos(w0);
    // These are a1 and a2 as biquad.h adds them, with their signs already applied.
    return {2.0 * c * n, (tb - 1.0) * n, n, c};
}

// The two sections of the fourth-order band: section 0 carries the gain.
void band4(double centreHz, double sampleRateHz, double q, bool reject, double gain, BiquadSection out[2]) {
    const double t = BilinearK(centreHz, sampleRateHz);
    const double b = 1.0 / q;
    const double b2 = b * b;
    // s, r, theta and m split the fourth-order denominator into two quadratics; the loop takes the
    // + sign for section 0 and the - sign for section 1.
    const double s = std::sqrt(b2 * b2 + 16.0);
    const double r = std::pow(b2 * b2 + 16.0, 0.25);
    const double theta = 0.5 * std::atan(b2 * 0.25);
    const double m = (std::cos(theta) + std::sin(theta)) * b * kSqrt2 * r;
    for (int k = 0; k < 2; ++k) {
        const double sign = k == 0 ? 1.0 : -1.0;
        const double p = (s + b2 + sign * m) * 0.25;
        const double d = b * kHalfSqrt2 + sign * std::sin(theta) * r;
        // The gain scales section 0 only, so the cascade is scaled once.
        const double g = k == 0 ? gain : 1.0;
        const double pt2 = p * t * t;
        const double den = pt2 + d * t + 1.0;
        BiquadSection& o = out[k];
        o.a1 = (2.0 - 2.0 * pt2) / den;
        o.a2 = (d * t - pt2 - 1.0) / den;
        // The reject numerator t^2 (1 + z^-1)^2-style form places both sections' zeros at the
        // centre; the band-pass numerator b t (1 - z^-2) places them at DC and Nyquist.
        if (reject) {
            o.b0 = g * (t * t + 1.0) / den;
            o.b1 = g * (2.0 * t * t - 2.0) / den;
            o.b2 = o.b0;
        } else {
            o.b0 = g * b * t / den;
            o.b1 = 0.0;
            o.b2 = -o.b0;
        }
    }
}

} // namespace

BiquadSection DesignBandpass2(double centreHz, double sampleRateHz, double q, double gain) {
    const SecondOrderBand s = band2(centreHz, sampleRateHz, q);
    // In the example above, b0 is about 0.0317 for G = 1.
    const double b0 = gain * (1.0 - s.norm); // G tb / (1 + tb)
    return {b0, 0.0, -b0, s.a1, s.a2};
}

BiquadSection DesignBandreject2(double centreHz, double sampleRateHz, double q, double gain) {
    const SecondOrderBand s = band2(centreHz, sampleRateHz, q);
    const double b0 = gain * s.norm;
    // The numerator b0 (1 - 2 cos w0 z^-1 + z^-2) has its zeros on the unit circle at w0, which
    // gives the notch.
    return {b0, -2.0 * s.cosW0 * b0, b0, s.a1, s.a2};
}

void DesignBandpass4(double centreHz, double sampleRateHz, double q, double gain, BiquadSection out[2]) {
    band4(centreHz, sampleRateHz, q, false, gain, out);
}

void DesignBandreject4(double centreHz, double sampleRateHz, double q, double gain, BiquadSection out[2]) {
    band4(centreHz, sampleRateHz, q, true, gain, out);
}
