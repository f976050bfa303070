// The equaliser's boost-and-cut sections against their analog prototypes evaluated at the
// prewarped frequency, over a table of rates, corners, gains and Qs; the cut forms as exact
// reciprocals; the sign test on the float's bits.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "boost_cut.h"

namespace {

using cd = std::complex<double>;
const double kPi = 3.14159265358979323846;

enum class Kind { Low, High, Peak };

struct Case {
    Kind kind;
    double fs, f, q;
    float db;
};

// clang-format off
const Case kCases[] = {
    // kind,       fs,      f,      q,   dB
    {Kind::Low,    44100,   100,    1,   12.0f},
    {Kind::Low,    8000,    25,     1,   -15.0f},
    {Kind::Low,    192000,  400,    1,   6.0f},
    {Kind::High,   44100,   8000,   1,   6.0f},
    {Kind::High,   11025,   5250,   1,   -9.0f},
    {Kind::High,   192000,  16000,  1,   15.0f},
    {Kind::Peak,   44100,   1000,   0.5, 7.5f},
    {Kind::Peak,   8000,    3636,   4,   -15.0f},
    {Kind::Peak,   192000,  125,    1.4, 3.0f},
};
// clang-format on

BiquadSection design(const Case& c, float db, double g = 1.0) {
    switch (c.kind) {
    case Kind::Low:
        return DesignLowShelfBoostCut(c.f, c.fs, db, g);
    case Kind::High:
        return DesignHighShelfBoostCut(c.f, c.fs, db, g);
    default:
        return DesignPeakBoostCut(c.f, c.fs, c.q, db, g);
    }
}

// The boost prototype at s = jW; the cut is its reciprocal.
cd prototype(const Case& c, double db, double W) {
    // v is the linear gain of the decibel magnitude, e.g. 12 dB gives v = 10^0.6 ≈ 3.98; each
    // formula below is the boost form, and a cut takes its reciprocal.
    const double v = std::pow(10.0, std::fabs(db) / 20.0);
    const cd s(0.0, W);
    const double r2 = std::sqrt(2.0), rv = std::sqrt(2.0 * v);
    cd h;
    switch (c.kind) {
    case Kind::Low:
        // The low shelf is v at W = 0 and tends to 1 as W grows.
        h = (s * s + rv * s + v) / (s * s + r2 * s + 1.0);
        break;
    case Kind::High:
        // The high shelf mirrors it: 1 at W = 0, tending to v as W grows.
        h = (v * s * s + rv * s + 1.0) / (s * s + r2 * s + 1.0);
        break;
    default:
        // At W = 1 the s^2 + 1 terms cancel, leaving (v/q)/(1/q) = v at the centre.
        h = (s * s + v * s / c.q + 1.0) / (s * s + s / c.q + 1.0);
        break;
    }
    // A zero gain takes the reciprocal branch, but v = 1 makes h = 1 either way.
    return db > 0.0 ? h : 1.0 / h;
}

} // namespace

TEST(BoostCut, SectionsFollowTheAnalogPrototypes) {
    for (const Case& c : kCases) {
        for (float db : {c.db, -c.db}) {
            // The gain of 0.5 scales the whole response, so the prototype is halved below and the
            // gain check divides it back out.
            const BiquadSection s = design(c, db, 0.5);
            // With this prewarp, W = tan(pi hz / fs) / k maps the corner to W = 1 and DC to 0.
            const double k = std::tan(kPi * c.f / c.fs);
            for (double frac : {0.0, 0.002, 0.05, 0.2, 0.45}) {
                const double hz = frac * c.fs;
                const double W = std::tan(kPi * hz / c.fs) / k;
                const cd want = 0.5 * prototype(c, db, W);
                const cd got = BiquadResponse(s, hz, c.fs);
                // The tolerance is relative because boosts of up to 15 dB reach about 5.6 in
                // magnitude.
                EXPECT_NEAR(std::abs(got - want), 0.0, 1e-9 * (1.0 + std::abs(want)))
                    << "fs " << c.fs << " f " << c.f << " dB " << db << " at " << hz;
            }
            // The promised gains: shelf at its far end, peak at its centre.
            const double end = c.kind == Kind::Low ? 0.0 : c.kind == Kind::High ? c.fs / 2 : c.f;
            EXPECT_NEAR(20.0 * std::log10(std::abs(BiquadResponse(s, end, c.fs)) / 0.5), db, 1e-9);
        }
    }
}

TEST(BoostCut, CutIsTheReciprocalAndZeroDecibelsIsFlat) {
    for (const Case& c : kCases) {
        // With the default gain of 1, a boost of |dB| times a cut of -|dB| should multiply to
        // exactly 1.
        const BiquadSection boost = design(c, c.db > 0 ? c.db : -c.db);
        const BiquadSection cut = design(c, c.db > 0 ? -c.db : c.db);
        for (double frac : {0.01, 0.1, 0.3}) {
            const cd product =
                BiquadResponse(boost, frac * c.fs, c.fs) * BiquadResponse(cut, frac * c.fs, c.fs);
            EXPECT_NEAR(std::abs(product - 1.0), 0.0, 1e-12);
        }
        for (float zero : {0.0f, -0.0f}) {
            const BiquadSection s = design(c, zero);
            EXPECT_NEAR(s.b0, 1.0, 1e-15);
            // With b0 = 1 and each b equal to the negated a, the numerator matches the denominator
            // under the section's added-feedback convention, so the section passes its input
            // unchanged.
            EXPECT_NEAR(s.b1, -s.a1, 1e-15);
            EXPECT_NEAR(s.b2, -s.a2, 1e-15);
        }
    }
}

TEST(BoostCut, TheFormIsChosenOnTheFloatBits) {
    struct Bits {
        float db;
        bool boost;
    };
    // A tiny positive value still selects the boost form, while both zeros, like negatives, select
    // the cut form.
    const Bits kBits[] = {{1e-30f, true}, {0.0f, false}, {-0.0f, false}, {-1e-30f, false}, {15.0f, true}};
    for (const Bits& b : kBits)
        EXPECT_EQ(IsBoost(b.db), b.boost) << b.db;
}
