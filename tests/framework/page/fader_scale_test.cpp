// Fader positions from a row's mapping and the popup tables made from a help base: the decade
// marks against log10(v / a) / log10(b) over rows whose ends lie on and off a 1-2-5 value, the
// default's mark left out, other mappings without marks; the popups by rows and by control range;
// the set-ups a level or percentage row gives its fader, checked through the row's display values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "editor_layout.h"
#include "fader_scale.h"
#include "row_faders.h"

namespace {

ParamRow exponentialRow(double a, double b) {
    ParamRow row{};
    row.name = "Time";
    row.mapping = ParamMapping::Exponential;
    row.a = a;
    row.b = b;
    row.maxValue = 1.0f;
    row.controlId[0] = 1000;
    return row;
}

TEST(FaderScale, DecadeMarksAtOneTwoFiveButTheDefaults) {
    const struct {
        const char* name;
        double a, b;
        float defaultPosition;
        std::vector<double> values; // the marks' display values, lowest first
    } cases[] = {
        // clang-format off
        {"0.1 .. 1000, default 5",  0.1, 10000, 0.4247425f, {0.1, 0.2, 0.5, 1, 2, 10, 20, 50, 100, 200, 500, 1000}},
        {"10 .. 1000, default 100", 10,  100,   0.5f,       {10, 20, 50, 200, 500, 1000}},
        {"0.5 .. 5000, default 50", 0.5, 10000, 0.5f,       {0.5, 1, 2, 5, 10, 20, 100, 200, 500, 1000, 2000, 5000}},
        {"3 .. 300, default apart", 3,   100,   0.3f,       {5, 10, 20, 50, 100, 200}},
        // clang-format on
    };
    for (const auto& c : cases) {
        const ParamRow row = exponentialRow(c.a, c.b);
        const std::vector<float> marks = DecadeMarks(row, c.defaultPosition);
        ASSERT_EQ(marks.size(), c.values.size()) << "case " << c.name;
        for (size_t i = 0; i < marks.size(); ++i)
            EXPECT_NEAR(marks[i], std::log10(c.values[i] / c.a) / std::log10(c.b), 1e-7)
                << "case " << c.name << " mark " << i;
        // The position of a display value is the row's parser's stored value.
        EXPECT_EQ(FaderPosition(row, c.values.back()), StoredFromDisplay(row, c.values.back()))
            << "case " << c.name;
    }
    ParamRow linear = exponentialRow(10, 190);
    linear.mapping = ParamMapping::Linear;
    EXPECT_TRUE(DecadeMarks(linear, 0.5f).empty());
}

TEST(FaderScale, PopupsFromTheHelpBaseByRowsAndByControls) {
    ParamRow rows[3] = {exponentialRow(1, 10), exponentialRow(1, 10), exponentialRow(1, 10)};
    rows[0].controlId[0] = 1002;
    rows[1].controlId[0] = 0; // no control: its topic stays unused
    rows[2].controlId[0] = 1006;
    const HelpPopupRule byRows = {2, rows, 3, 0, 0};
    const std::vector<HelpPopup> fromRows = HelpPopupsOf(byRows, 900);
    ASSERT_EQ(fromRows.size(), 3u);
    EXPECT_EQ(fromRows[0].controlId, 1002);
    EXPECT_EQ(fromRows[0].contextId, 902);
    EXPECT_EQ(fromRows[1].controlId, 1006);
    EXPECT_EQ(fromRows[1].contextId, 904);
    EXPECT_EQ(fromRows[2].controlId, 0);

    const HelpPopupRule byControls = {3, nullptr, 0, 1000, 9};
    const std::vector<HelpPopup> fromControls = HelpPopupsOf(byControls, 400);
    ASSERT_EQ(fromControls.size(), 10u);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(fromControls[i].controlId, 1000 + i) << "control " << i;
        EXPECT_EQ(fromControls[i].contextId, 403 + i) << "control " << i;
    }
    EXPECT_EQ(fromControls[9].controlId, 0);
}

ParamRow continuousRow(ParamMapping mapping, double a, int controlId) {
    ParamRow row = exponentialRow(a, 0);
    row.mapping = mapping;
    row.channels = 1;
    row.controlId[0] = controlId;
    return row;
}

unsigned bitsOf(float f) {
    unsigned u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

TEST(FaderScale, LevelAndPercentRowsGiveTheirFadersSetUp) {
    const struct {
        const char* name;
        ParamMapping mapping;
        double a;
        double rest, line, small; // display value at rest, between scale lines, of a small step
        const wchar_t* unit;
        unsigned aboveBits; // how many floats HalfDbStep::Above moves the small step
    } cases[] = {
        // clang-format off
        {"level -15..+15 dB",    ParamMapping::Level,   30,  0,  3,  0.5, L"%s dB", 1},
        {"percent 0..100 %",     ParamMapping::Percent, 0,   50, 10, 2,   L"%s %%", 0},
        {"centred -100..+100 %", ParamMapping::Centred, 200, 0,  20, 4,   L"%s %%", 0},
        // clang-format on
    };
    for (const auto& c : cases) {
        const ParamRow row = continuousRow(c.mapping, c.a, 1001);
        FaderSetup s{};
        ASSERT_TRUE(RowFaderSetup(row, 1001, HalfDbStep::Nearest, &s)) << "case " << c.name;
        EXPECT_EQ(s.id, 1001) << "case " << c.name;
        EXPECT_EQ(DisplayValue(row, s.defaultValue), c.rest) << "case " << c.name;
        EXPECT_NEAR(DisplayValue(row, s.defaultValue + s.scaleStep) - c.rest, c.line, 1e-5)
            << "case " << c.name;
        EXPECT_NEAR(DisplayValue(row, s.defaultValue + s.smallStep) - c.rest, c.small, 1e-5)
            << "case " << c.name;
        EXPECT_EQ(s.bigStep, s.scaleStep) << "case " << c.name;
        EXPECT_STREQ(s.unitFormat, c.unit) << "case " << c.name;
        EXPECT_EQ(s.marks, nullptr) << "case " << c.name;
        FaderSetup above{};
        ASSERT_TRUE(RowFaderSetup(row, 1001, HalfDbStep::Above, &above)) << "case " << c.name;
        EXPECT_EQ(bitsOf(above.smallStep), bitsOf(s.smallStep) + c.aboveBits) << "case " << c.name;
    }
    // The half dB is 1/60 of the 30 dB range: the float nearest it, or the one above.
    FaderSetup level{};
    ASSERT_TRUE(RowFaderSetup(continuousRow(ParamMapping::Level, 30, 1), 1, HalfDbStep::Nearest, &level));
    EXPECT_EQ(level.smallStep, 1.0f / 60.0f);
    // No set-up from an exponential row, a centred row of milliseconds, a switch.
    FaderSetup none{};
    EXPECT_FALSE(RowFaderSetup(exponentialRow(0.1, 10000), 1, HalfDbStep::Nearest, &none));
    EXPECT_FALSE(RowFaderSetup(continuousRow(ParamMapping::Centred, 60, 1), 1, HalfDbStep::Nearest, &none));
    ParamRow button = continuousRow(ParamMapping::Percent, 0, 1);
    button.kind = ParamKind::Switch;
    EXPECT_FALSE(RowFaderSetup(button, 1, HalfDbStep::Nearest, &none));
}

TEST(FaderScale, RowFadersInControlOrderWithThePagesOwn) {
    ParamRow rows[3] = {continuousRow(ParamMapping::Level, 30, 1000),
                        continuousRow(ParamMapping::Percent, 0, 1001), exponentialRow(0.1, 10000)};
    rows[2].channels = 1;
    rows[2].controlId[0] = 1002;
    const ControlLayout controls[] = {
        {-1, L"STATIC", L"&Gain:", 0, 0, 10, 10},    {1002, ZEPHCTRL_FADER, L"", 0, 0, 10, 10},
        {1001, ZEPHCTRL_FADER, L"", 20, 0, 30, 10},  {1000, ZEPHCTRL_FADER, L"", 40, 0, 50, 10},
        {1003, ZEPHCTRL_BUTTON, L"", 60, 0, 70, 10}, {1004, ZEPHCTRL_FADER, L"", 80, 0, 90, 10},
    };
    // The page's own: the time fader, the percentage fader at another rest, a control it lacks.
    const FaderSetup own[] = {
        {1001, 0.0f, 0.1f, 0.02f, 0.1f, L"%s %%"},
        {1002, 0.25f, 0.125f, 0.025f, 0.125f, L"%s ms", &rows[2]},
        {1999, 0.5f, 0.1f, 0.02f, 0.1f, L"%s"},
    };
    const RowFaders<6> faders(controls, rows, own);
    ASSERT_EQ(faders.count(), 3);
    EXPECT_EQ(faders.setups()[0].id, 1002);
    EXPECT_EQ(faders.setups()[0].marks, &rows[2]);
    EXPECT_EQ(faders.setups()[1].id, 1001);
    EXPECT_EQ(faders.setups()[1].defaultValue, 0.0f);
    EXPECT_EQ(faders.setups()[2].id, 1000);
    EXPECT_STREQ(faders.setups()[2].unitFormat, L"%s dB");
    // Without own set-ups only the rows' faders; the unnamed fader 1004 gets none.
    const RowFaders<6> rowsOnly(controls, rows, HalfDbStep::Above);
    ASSERT_EQ(rowsOnly.count(), 2);
    EXPECT_EQ(rowsOnly.setups()[0].id, 1001);
    EXPECT_EQ(rowsOnly.setups()[1].id, 1000);
    EXPECT_EQ(bitsOf(rowsOnly.setups()[1].smallStep), bitsOf(1.0f / 60.0f) + 1);
}

} // namespace
