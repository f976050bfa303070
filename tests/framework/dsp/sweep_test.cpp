// The swept-delay kit against formulas: the folding LFO against the unfolded triangle and sine of
// its running phase, the re-alignment of a second LFO against the lead's waveform shifted by the
// offset, the interpolating line read against the written history, and the tail rule.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "delay_line.h"
#include "folding_lfo.h"
#include "sweep_tail.h"

namespace {

const double kPi = 3.14159265358979323846;

// The swept value (signed depth times the shape's value, depth 1) at unfolded phase t (LFO units
// from position 0, rising): the triangle of period 4, or the polynomial of each half period with
// the sign of that half period.
double sweptReference(LfoShape shape, double t) {
    const LfoFold f = FoldOf(shape);
    const double k = std::floor((t + f.limit) / f.span);
    const double p = t - k * f.span;
    const double sign = std::fmod(k, 2.0) == 0.0 ? 1.0 : -1.0;
    return sign * (shape == LfoShape::Sine ? p - p * p * p / 6.0 + p * p * p * p * p / 120.0 : p);
}

// Close to a fold, running sums and products may land on either side of it.
bool nearFold(LfoShape shape, double t) {
    const LfoFold f = FoldOf(shape);
    const double u = (t + f.limit) / f.span;
    return std::fabs(u - std::round(u)) < 1e-7;
}

const char* name(LfoShape s) {
    return s == LfoShape::Sine ? "sine" : "triangle";
}

} // namespace

TEST(FoldingLfo, FollowsTheUnfoldedWaveform) {
    struct Case {
        LfoShape shape;
        double increment;
    } cases[] = {
        {LfoShape::Triangle, 4.0 * 0.5 / 44100},
        {LfoShape::Triangle, 4.0 * 2.0 / 8000},
        {LfoShape::Triangle, 0.37},
        {LfoShape::Sine, 6.28318530718 * 0.25 / 192000},
        {LfoShape::Sine, 6.28318530718 * 2.0 / 8000},
        {LfoShape::Sine, 0.51},
    };
    for (const Case& c : cases) {
        FoldingLfo lfo;
        lfo.renew(1.0);
        const LfoFold fold = FoldOf(c.shape);
        int folds = 0, mismatches = 0;
        for (int n = 1; n <= 200000 && mismatches < 5; ++n) {
            folds += lfo.step(c.increment, fold) ? 1 : 0;
            const double t = n * c.increment;
            if (nearFold(c.shape, t)) continue;
            const double got = lfo.signedDepth * lfo.value(c.shape);
            if (std::fabs(got - sweptReference(c.shape, t)) > 1e-6) {
                ++mismatches;
                ADD_FAILURE() << "case " << name(c.shape) << " inc " << c.increment << " frame " << n << ": "
                              << got << ", expected " << sweptReference(c.shape, t);
            }
            EXPECT_EQ(lfo.falling, lfo.signedDepth < 0) << "case " << name(c.shape);
            EXPECT_GE(lfo.position, -fold.limit - 1e-12);
            EXPECT_LT(lfo.position, fold.limit);
        }
        const double t = 200000 * c.increment;
        EXPECT_EQ(folds, static_cast<int>(std::floor((t + fold.limit) / fold.span)))
            << "case " << name(c.shape);
    }
}

TEST(FoldingLfo, SinePolynomialStaysCloseToTheSine) {
    double peak = 0.0;
    for (int i = -1000; i <= 1000; ++i) {
        const double p = i * (kPi / 2) / 1000;
        EXPECT_NEAR(SinePolynomial(p), p - std::pow(p, 3) / 6 + std::pow(p, 5) / 120, 1e-15);
        EXPECT_NEAR(SinePolynomial(p), std::sin(p), 0.0046);
        peak = std::max(peak, SinePolynomial(p));
    }
    EXPECT_LE(peak, kSinePolynomialPeak);
    EXPECT_GT(peak, kSinePolynomialPeak - 1e-4);
}

TEST(FoldingLfo, AlignedLfoRunsAheadOfItsLead) {
    struct Case {
        LfoShape shape;
        double increment;
        int leadSteps;
        double offset;
    } cases[] = {
        {LfoShape::Triangle, 0.001, 300, 0.5},     // stays inside the half period
        {LfoShape::Triangle, 0.001, 300, 1.9459},  // beyond the limit: opposite direction
        {LfoShape::Triangle, 0.001, 1700, 1.9459}, // the lead falling
        {LfoShape::Triangle, 0.003, 0, 0.0},       {LfoShape::Sine, 0.002, 500, 3.0566},
        {LfoShape::Sine, 0.002, 2100, 1.0},        {LfoShape::Sine, 0.002, 2100, 0.0},
    };
    for (const Case& c : cases) {
        const LfoFold fold = FoldOf(c.shape);
        FoldingLfo lead, follower;
        lead.renew(1.0);
        for (int n = 0; n < c.leadSteps; ++n)
            lead.step(c.increment, fold);
        follower.alignTo(lead, c.offset, fold);
        for (int n = 1; n <= 3000; ++n) {
            lead.step(c.increment, fold);
            follower.step(c.increment, fold);
            const double t = (c.leadSteps + n) * c.increment + c.offset;
            if (nearFold(c.shape, t)) continue;
            ASSERT_NEAR(follower.signedDepth * follower.value(c.shape), sweptReference(c.shape, t), 1e-6)
                << "case " << name(c.shape) << " lead steps " << c.leadSteps << " offset " << c.offset
                << " frame " << n;
        }
    }
}

TEST(FoldingLfo, RenewalKeepsTheDirection) {
    FoldingLfo lfo;
    lfo.renew(2.0);
    EXPECT_EQ(lfo.signedDepth, 2.0);
    lfo.step(1.5, kTriangleFold); // folds: falling
    EXPECT_TRUE(lfo.falling);
    EXPECT_EQ(lfo.signedDepth, -2.0);
    lfo.renew(3.0);
    EXPECT_EQ(lfo.signedDepth, -3.0);
}

TEST(DelayLine, InterpolatedReadMixesTheTwoFramesAround) {
    const int length = 7;
    DelayLine line;
    ASSERT_TRUE(line.allocate(length));
    std::vector<double> history; // history[k]: the sample written at frame k
    const double delays[] = {1.0, 1.25, 2.5, 3.999, length - 1.0, length - 1 + 0.75};
    for (int frame = 0; frame < 40; ++frame) {
        for (double d : delays) {
            const int i = static_cast<int>(std::floor(d));
            const double f = d - i;
            const auto ago = [&](int k) { return frame - k >= 0 ? history[frame - k] : 0.0; };
            const double expected = (1 - f) * ago(i) + f * ago(i + 1);
            ASSERT_NEAR(line.readInterpolated(d), expected, 1e-12)
                << "case delay " << d << " frame " << frame;
        }
        const float x = static_cast<float>(frame * frame % 23) - 11.0f;
        history.push_back(x);
        line.write(x);
        line.advance();
    }
}

TEST(SweptDelayTail, CopyAndRoundTripsAtLeast) {
    struct Case {
        const char* name;
        double base, depth, wet, feedback, fs;
        long long expected;
    } cases[] = {
        // reach = floor(base + 1.0046 depth) + 1; round trips ln(1000 |wet|) / -ln |fb|.
        {"no feedback: the copy", 44.1, 21.168, 0.5, 0.0, 44100, 66},
        {"inverted, negative feedback", 66.15, 21.168, -0.5 * std::pow(10.0, -0.1), -0.8, 44100,
         static_cast<long long>(std::log(1000 * 0.5 * std::pow(10.0, -0.1)) / -std::log(0.8) * 88)},
        {"silent copy", 44.1, 21.168, 0.001, 0.9, 44100, 0},
        {"feedback capped at 0.99", 10.0, 2.0, 1.0, 1.0, 8000,
         static_cast<long long>(std::log(1000.0) / -std::log(0.99) * 13)},
        {"60 s at most", 100.0, 21.0, 1.0, 1.0, 100, 6000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SweptDelayTail(c.base, c.depth, c.wet, c.feedback, c.fs), c.expected) << "case " << c.name;
}
