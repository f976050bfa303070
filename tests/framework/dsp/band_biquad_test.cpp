// The kit's gained and damped low/high-pass sections and its band sections against their analog
// prototypes and closed forms, evaluated here.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "band_biquad.h"

namespace {

using cd = std::complex<double>;
const double kPi = 3.14159265358979323846;

cd response(const BiquadSection* s, int n, double hz, double fs) {
    return n == 1 ? BiquadResponse(s[0], hz, fs)
                  : BiquadResponse(s[0], hz, fs) * BiquadResponse(s[1], hz, fs);
}

// Normalised analog frequency of `hz` for a design prewarped at `corner`.
double warped(double hz, double corner, double fs) {
    return std::tan(kPi * hz / fs) / std::tan(kPi * corner / fs);
}

TEST(GainedSections, FollowTheirPrototypes) {
    const double fs = 48000.0, fc = 2000.0, g = 0.6, d = 0.3;
    for (double hz : {200.0, 1000.0, 2000.0, 5000.0, 15000.0}) {
        const cd s(0.0, warped(hz, fc, fs));
        struct Case {
            const char* name;
            BiquadSection section;
            cd analog;
        };
        const Case cases[] = {
            {"LP1", DesignLowpass1(fc, fs, g), g / (s + 1.0)},
            {"HP1", DesignHighpass1(fc, fs, g), g * s / (s + 1.0)},
            {"LP2", DesignLowpass2(fc, fs, g, d), g / (s * s + d * s + 1.0)},
            {"HP2", DesignHighpass2(fc, fs, g, d), g * s * s / (s * s + d * s + 1.0)},
        };
        for (const Case& c : cases)
            EXPECT_NEAR(std::abs(response(&c.section, 1, hz, fs) - c.analog), 0.0, 1e-9)
                << c.name << " at " << hz;
    }
}

TEST(BandSections, ClosedFormsAndComplements) {
    const double fs = 44100.0, f = 1000.0, g = 0.8;
    for (double q : {0.3, 1.0, 6.0}) {
        const BiquadSection bp2 = DesignBandpass2(f, fs, q, g), br2 = DesignBandreject2(f, fs, q, g);
        BiquadSection bp4[2], br4[2];
        DesignBandpass4(f, fs, q, g, bp4);
        DesignBandreject4(f, fs, q, g, br4);
        const double w0 = 2.0 * kPi * f / fs, tb = std::tan(w0 / (2.0 * q));
        for (double hz : {100.0, 700.0, 1000.0, 1400.0, 9000.0}) {
            const double om = 2.0 * kPi * hz / fs;
            // Second order: bandwidth w0 / Q around w0, the reject its complement.
            const double x2 = (std::cos(om) - std::cos(w0)) / (std::sin(om) * tb);
            EXPECT_NEAR(std::norm(response(&bp2, 1, hz, fs)), g * g / (1.0 + x2 * x2), 1e-9)
                << q << " " << hz;
            EXPECT_NEAR(std::abs(response(&bp2, 1, hz, fs) + response(&br2, 1, hz, fs) - g), 0.0, 1e-9);
            // Fourth order: |BP|^2 = 1 / (1 + x^4), |BR|^2 = x^4 / (1 + x^4), x = (W^2 - 1) Q / W.
            const double W = warped(hz, f, fs);
            const double x4 = std::pow((W * W - 1.0) * q / W, 4.0);
            EXPECT_NEAR(std::norm(response(bp4, 2, hz, fs)), g * g / (1.0 + x4), 1e-9) << q << " " << hz;
            EXPECT_NEAR(std::norm(response(br4, 2, hz, fs)), g * g * x4 / (1.0 + x4), 1e-9) << q << " " << hz;
        }
    }
}

} // namespace
