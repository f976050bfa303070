/*
 * Checks the frequency-response curve, one plot column at a time, against an independent complex
 * evaluation of Audio EQ cookbook filters. The helpers design sections in cookbook form and
 * convert them into the normalised recursion form that sectionMagnitude and computeFreqCurve take.
 * They also map a magnitude to the row the plot should use. Later tests cover the clamps, the row
 * used at and above Nyquist, odd coefficients, the inputs that make computeFreqCurve return false,
 * and the frequency and dB grids.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

#include "freq_response.h"

using namespace logic;

namespace {

const double kPi = 3.14159265358979323846;

// Audio EQ cookbook (R. Bristow-Johnson) designs in their own form
// H = (b0 + b1 z^-1 + b2 z^-2) / (a0 + a1 z^-1 + a2 z^-2).
struct Cookbook {
    double b0, b1, b2, a0, a1, a2;
};

Cookbook peaking(double fs, double f0, double q, double gainDb) {
    // A is 10^(gain/40) and w0 is the centre frequency in radians per sample; for 48 kHz and 1
    // kHz, w0 is about 0.131.
    const double A = std::pow(10.0, gainDb / 40.0), w0 = 2 * kPi * f0 / fs, alpha = std::sin(w0) / (2 * q);
    return {1 + alpha * A, -2 * std::cos(w0), 1 - alpha * A, 1 + alpha / A, -2 * std::cos(w0), 1 - alpha / A};
}

Cookbook lowPass(double fs, double f0, double q) {
    const double w0 = 2 * kPi * f0 / fs, alpha = std::sin(w0) / (2 * q), c = std::cos(w0);
    return {(1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha};
}

// The recursion's form: normalised, feedback coefficients with the sign they are added with.
BiquadCoefficients toRecursion(const Cookbook& c) {
    // Divides every coefficient by a0 and negates the feedback terms, so a recursion that adds
    // them reproduces the cookbook denominator.
    return {c.b0 / c.a0, c.b1 / c.a0, c.b2 / c.a0, -c.a1 / c.a0, -c.a2 / c.a0};
}

double magnitude(const Cookbook& c, double f, double fs) {
    // z1 is z^-1 on the unit circle at frequency f, so the ratio is H at that frequency.
    const std::complex<double> z1 = std::polar(1.0, -2 * kPi * f / fs);
    return std::abs((c.b0 + c.b1 * z1 + c.b2 * z1 * z1) / (c.a0 + c.a1 * z1 + c.a2 * z1 * z1));
}

PlotRect rect(int l, int t, int r, int b) {
    PlotRect p;
    p.left = l, p.top = t, p.right = r, p.bottom = b;
    return p;
}

// y of a magnitude as the plot maps it, in double precision, without clipping.
double expectedY(const PlotRect& r, double mag, double topDb, double rangeDb) {
    // The +1 matches the plot's one-row offset. With top 8, height 160, a 20 dB top and an 80 dB
    // range, 0 dB lands at 8 + 40 + 1 = 49.
    return r.top + (topDb - 20 * std::log10(mag)) / rangeDb * r.height() + 1;
}

} // namespace

TEST(FreqResponse, SectionMagnitudeMatchesAComplexEvaluation) {
    const Cookbook c = peaking(48000, 1000, 0.7, 9);
    const BiquadCoefficients s = toRecursion(c);
    // The frequencies span 20 Hz to 23 kHz, just under the 24 kHz Nyquist limit.
    for (double f : {20.0, 500.0, 1000.0, 7000.0, 23000.0})
        EXPECT_NEAR(sectionMagnitude(s, 2 * kPi * f / 48000), magnitude(c, f, 48000), 1e-9) << "case " << f;
    // The cookbook's peaking section has exactly the gain A^2 at its centre.
    EXPECT_NEAR(20 * std::log10(sectionMagnitude(s, 2 * kPi * 1000 / 48000)), 9.0, 1e-9);
}

TEST(FreqResponse, CascadeOfPeakingAndLowPassWithinOnePixel) {
    const double fs = 44100;
    const Cookbook pk = peaking(fs, 800, 2.0, 12), lp = lowPass(fs, 5000, 0.707);
    const BiquadCoefficients s[2] = {toRecursion(pk), toRecursion(lp)};
    // Sections are passed as untyped pointers in cascade order, and their magnitudes multiply.
    const void* sections[2] = {&s[0], &s[1]};
    const PlotRect r = rect(45, 8, 345, 168);
    FreqCurveParams params;
    params.sampleRateHz = fs;
    std::vector<int> y;
    ASSERT_TRUE(computeFreqCurve(r, sections, 2, params, &y));
    // Width 300 yields 301 columns, one for each x from left to right inclusive.
    ASSERT_EQ(y.size(), 301u);
    for (int i = 0; i <= 300; ++i) {
        // Column i sits at 20 × 10^(3i / 300) Hz, covering three decades from 20 Hz to 20 kHz on a
        // log axis.
        const double f = 20 * std::pow(10.0, 3.0 * i / 300);
        double e = expectedY(r, magnitude(pk, f, fs) * magnitude(lp, f, fs), 20, 80);
        // Rows are clamped between top + 1 and bottom + 1, and one pixel of slack covers the
        // truncation to int.
        e = std::fmin(std::fmax(e, r.top + 1), r.bottom + 1);
        if (f >= fs / 2) e = r.bottom + 1;
        EXPECT_NEAR(y[i], e, 1.0) << "case column " << i << " at " << f << " Hz";
    }
}

TEST(FreqResponse, FlatSectionQuarterDownAndNyquist) {
    const BiquadCoefficients unity{1, 0, 0, 0, 0};
    const void* sections[1] = {&unity};
    const PlotRect r = rect(0, 0, 200, 160);
    FreqCurveParams params;
    std::vector<int> y;
    ASSERT_TRUE(computeFreqCurve(r, sections, 1, params, &y));
    // A unity section is 0 dB, which with the default 20 dB top and 80 dB range maps to 160 / 4 +
    // 1 = 41 in every column.
    for (int v : y)
        EXPECT_EQ(v, 0 + 160 / 4 + 1) << "case 0 dB one quarter down";

    // At 22050 Hz the Nyquist limit is 11025 Hz, and every column at or above it is pinned to the
    // bottom row plus one, 161.
    params.sampleRateHz = 22050;
    ASSERT_TRUE(computeFreqCurve(r, sections, 1, params, &y));
    for (int i = 0; i <= 200; ++i) {
        const double f = 20 * std::pow(10.0, 3.0 * i / 200);
        EXPECT_EQ(y[i], f >= 11025 ? 161 : 41) << "case column " << i;
    }
}

TEST(FreqResponse, OffsetZeroMagnitudeAndOddValues) {
    const BiquadCoefficients silent{0, 0, 0, 0, 0};
    const void* sections[1] = {&silent};
    const PlotRect r = rect(0, 0, 100, 80);
    FreqCurveParams params;
    std::vector<int> y;
    ASSERT_TRUE(computeFreqCurve(r, sections, 1, params, &y));
    // Zero magnitude has no finite dB value, so every column is clamped to the bottom, 80 + 1.
    for (int v : y)
        EXPECT_EQ(v, 81) << "case magnitude 0: bottom edge + 1";
    // With offset 1 on zero magnitude the curve reads 0 dB, at row 80 / 4 + 1 = 21.
    params.offset = 1.0;
    ASSERT_TRUE(computeFreqCurve(r, sections, 1, params, &y));
    for (int v : y)
        EXPECT_EQ(v, 21) << "case offset 1 on magnitude 0: 0 dB";

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const BiquadCoefficients odd{nan, 0, 0, 0, 0};
    const void* oddSections[1] = {&odd};
    // NaN coefficients still return true, but every column is marked kNoPoint instead of a row.
    ASSERT_TRUE(computeFreqCurve(r, oddSections, 1, FreqCurveParams{}, &y));
    for (int v : y)
        EXPECT_EQ(v, kNoPoint) << "case coefficients not a number";

    // A huge gain is clamped to the top edge + 1 before truncation.
    const BiquadCoefficients loud{1e300, 0, 0, 0, 0};
    const void* loudSections[1] = {&loud};
    ASSERT_TRUE(computeFreqCurve(r, loudSections, 1, FreqCurveParams{}, &y));
    for (int v : y)
        EXPECT_EQ(v, 1) << "case huge gain";
}

TEST(FreqResponse, NothingIsDrawnWithoutWhatItNeeds) {
    const BiquadCoefficients unity{1, 0, 0, 0, 0};
    const void* sections[2] = {&unity, nullptr};
    const void* firstMissing[2] = {nullptr, &unity};
    FreqCurveParams params;
    std::vector<int> y{7};
    // computeFreqCurve returns false for zero width or height, a null first section, no sections,
    // a zero range or a zero sample rate. A null section after the first is skipped.
    EXPECT_FALSE(computeFreqCurve(rect(0, 0, 0, 80), sections, 1, params, &y)) << "case width 0";
    EXPECT_FALSE(computeFreqCurve(rect(0, 0, 100, 0), sections, 1, params, &y)) << "case height 0";
    EXPECT_FALSE(computeFreqCurve(rect(0, 0, 100, 80), firstMissing, 2, params, &y)) << "case first missing";
    EXPECT_FALSE(computeFreqCurve(rect(0, 0, 100, 80), sections, 0, params, &y)) << "case no sections";
    EXPECT_TRUE(computeFreqCurve(rect(0, 0, 100, 80), sections, 2, params, &y)) << "case later null skipped";
    params.rangeDb = 0;
    EXPECT_FALSE(computeFreqCurve(rect(0, 0, 100, 80), sections, 1, params, &y)) << "case range 0";
    params.rangeDb = 80;
    params.sampleRateHz = 0;
    EXPECT_FALSE(computeFreqCurve(rect(0, 0, 100, 80), sections, 1, params, &y)) << "case sample rate 0";
}

TEST(FreqResponse, Grids) {
    const PlotRect r = rect(45, 8, 345, 168);
    // Ten frequency lines run from the left edge to the right edge. f[3] lies one decade, a third
    // of the 300-pixel width, right of the left edge, at 145.
    const auto f = freqGridLines(r);
    ASSERT_EQ(f.size(), 10u);
    EXPECT_EQ(f[0].x, 45);
    EXPECT_EQ(f[3].x, 45 + static_cast<int>(std::log10(10.0) * 300 / 3));
    EXPECT_EQ(f[9].x, 345);
    EXPECT_STREQ(f[5].label, "1k");

    // A 20 dB top with an 80 dB range gives four lines with labels padded by spaces. The 0 dB line
    // is a quarter of the 160-pixel height below the top, at row 48.
    auto d = dbGridLines(r, 20, 80);
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0].label, " 20 dB ");
    EXPECT_EQ(d[1].label, " 0 dB ");
    EXPECT_EQ(d[3].label, " -40 dB ");
    EXPECT_EQ(d[1].y, 8 + 160 / 4);
    EXPECT_EQ(dbGridLines(r, 20, 60).size(), 3u) << "case range 60";
    // A huge range is bounded to one line per pixel row of the height, and a negative range or
    // zero height gives no lines.
    EXPECT_EQ(dbGridLines(r, 20, 1e30).size(), 160u) << "case huge range bounded by the height";
    EXPECT_TRUE(dbGridLines(r, 20, -40).empty()) << "case negative range";
    EXPECT_TRUE(dbGridLines(rect(0, 5, 10, 5), 20, 80).empty()) << "case no height";
}
