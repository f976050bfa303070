/*
 * Checks the meter arithmetic against fixed cases: bar heights for the plain meter and the VU
 * meter, the VU peak readout's two digits and over flag, and the LED strip's cell offsets and
 * colour range. Each table row carries a name that is streamed into failure messages. Odd inputs
 * (zero, negative, NaN, infinity, tiny and huge values) sit in the tables beside ordinary ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "meter_logic.h"

using namespace logic;

namespace {
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
} // namespace

TEST(MeterLogic, MeterBarHeights) {
    struct Case {
        const char* name;
        float value;
        int bar;
    } cases[] = {
        {"full scale", 1.0f, 0},  {"-40", 0.1f, 120},          {"zero", 0.0f, 210},
        {"negative", -0.5f, 210}, {"not a number", kNaN, 210}, {"above full scale", 4.0f, 0},
        {"infinite", kInf, 0},    {"tiny", 1e-30f, 210},
    };
    for (const Case& c : cases)
        EXPECT_EQ(meterBarHeight(c.value), c.bar) << "case " << c.name;
    // 3 pixels per unit of d = 40 log10(v), d truncated towards zero.
    for (float v = 0.02f; v < 1.0f; v *= 1.07f) {
        // The sweep starts at 0.02, where d is about -67.96 and truncates to -67 (bar 201), so it
        // never reaches the clamp at 210. v grows by 7% per step and stops just under 1.
        const float d = 40.0f * std::log10(v);
        EXPECT_EQ(meterBarHeight(v), -3 * static_cast<int>(d)) << "case " << v;
    }
}

// The expected heights fit 3 rows per decibel above 150 at 0 dB, held between 0 and 180. Level 2
// is +6.02 dB, so 150 + 18 = 168. Level 10 would reach 210 and is held at 180. -50 dB gives 0.
TEST(MeterLogic, VuBarHeights) {
    struct Case {
        const char* name;
        float level;
        int bar;
    } cases[] = {
        {"0 dB", 1.0f, 150}, {"+6 dB", 2.0f, 168},      {"+20 dB", 10.0f, 180}, {"far above", 1e6f, 180},
        {"zero", 0.0f, 0},   {"not a number", kNaN, 0}, {"negative", -1.0f, 0}, {"-50 dB", 0.00316f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vuBarHeight(c.level), c.bar) << "case " << c.name;
}

// -6 dB shows tens 0 and units 6, and -40 dB shows 4 and 0. Zero, NaN, negative and sub -99 dB
// peaks read 9 9. Only peaks above 1, infinity included, set over, and then both digits are 0.
TEST(MeterLogic, PeakReadout) {
    struct Case {
        const char* name;
        float peak;
        int tens, units;
        bool over;
    } cases[] = {
        {"-6 dB", 0.5f, 0, 6, false},     {"full scale", 1.0f, 0, 0, false},
        {"over", 1.5f, 0, 0, true},       {"-40 dB", 0.01f, 4, 0, false},
        {"zero", 0.0f, 9, 9, false},      {"not a number", kNaN, 9, 9, false},
        {"negative", -2.0f, 9, 9, false}, {"below -99", 1e-9f, 9, 9, false},
        {"infinite", kInf, 0, 0, true},
    };
    for (const Case& c : cases) {
        const PeakReadout r = vuPeakReadout(c.peak);
        EXPECT_EQ(r.tens, c.tens) << "case " << c.name;
        EXPECT_EQ(r.units, c.units) << "case " << c.name;
        EXPECT_EQ(r.over, c.over) << "case " << c.name;
    }
}

TEST(MeterLogic, LedCells) {
    // The expected offsets fit 30 pixels per colour, plus 15, plus 15 more when on: colour 2 on
    // gives 60 + 15 + 15 = 90.
    EXPECT_EQ(ledCell(0, false), 15);
    EXPECT_EQ(ledCell(0, true), 30);
    EXPECT_EQ(ledCell(2, true), 90);
    EXPECT_TRUE(ledColorValid(2));
    EXPECT_FALSE(ledColorValid(3));
    EXPECT_FALSE(ledColorValid(-1));
}
