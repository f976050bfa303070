// Fader positions from a row's mapping and the popup tables made from a help base: the decade
// marks against log10(v / a) / log10(b) over rows whose ends lie on and off a 1-2-5 value, the
// default's mark left out, other mappings without marks; the popups by rows and by control range.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "editor_layout.h"
#include "fader_scale.h"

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

} // namespace
