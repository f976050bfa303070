/*
 * Checks the fader's pure layout, hit-testing, dragging, key-stepping, selection, scale and
 * value-box functions without any window. Expected positions are rebuilt independently by
 * expectedLayout and yOf from the layout rules, so most tests compare a logic result with a pixel
 * row computed here rather than with a stored number. Each test builds its own geometry with
 * faderGeometry and its own channels, and no state is shared between tests.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "fader_logic.h"

using namespace logic;

namespace {

// The layout, written out in the test from the fader's stated rules.
struct Expected {
    int trackTop, trackLength, channelRowTop, valueBoxTop;
};
// The track starts 18 pixels plus the caption height down and leaves 46 pixels below it, 13 more
// when two channels need the channel row. For h 240, caption 16 and two channels, that gives
// trackTop 34, trackLength 147, channelRowTop 202 and valueBoxTop 215.
Expected expectedLayout(int h, int caption, bool two) {
    Expected e;
    e.trackTop = 18 + caption;
    e.trackLength = h - e.trackTop - 46 - (two ? 13 : 0);
    e.channelRowTop = h - 38;
    e.valueBoxTop = h - 25;
    return e;
}

// Value 1 maps to trackTop and value 0 to the track's bottom end, with the product truncated
// toward zero. For trackTop 18 and length 176, v 0.5 gives 18 + 176 - 88 = 106.
int yOf(const Expected& e, double v) {
    return e.trackTop + e.trackLength - static_cast<int>(v * e.trackLength);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

} // namespace

TEST(FaderLogic, LayoutFollowsSizeCaptionAndMode) {
    // Mode 0 is the one-channel layout. Any other mode adds the channel row, so only those modes
    // check its top.
    for (int mode = 0; mode < 3; ++mode)
        for (int caption : {0, 16}) {
            const FaderGeometry g = faderGeometry(60, 240, caption, mode);
            const Expected e = expectedLayout(240, caption, mode != 0);
            EXPECT_EQ(g.trackTop, e.trackTop) << "case mode " << mode << " caption " << caption;
            EXPECT_EQ(g.trackLength, e.trackLength) << "case mode " << mode << " caption " << caption;
            EXPECT_EQ(g.valueBoxTop, e.valueBoxTop) << "case mode " << mode;
            EXPECT_EQ(g.channelRowHeight, mode ? 10 : 0) << "case mode " << mode;
            if (mode) {
                EXPECT_EQ(g.channelRowTop, e.channelRowTop) << "case mode " << mode;
            }
            // cx is half the width of 60, whatever the mode or caption.
            EXPECT_EQ(g.cx, 30);
        }
}

// Knob tops sit 16 pixels above the value line. With caption 16 in mono the track is 160 long from
// row 34, so 0.77 gives 34 + 160 - 123 = 71 and a knob top of 55.
TEST(FaderLogic, KnobStopsAtTheLimitsAndSitsOnItsValue) {
    const FaderGeometry g = faderGeometry(60, 240, 16, kFaderMono);
    const Expected e = expectedLayout(240, 16, false);
    FaderChannel ch;
    for (float v : {0.0f, 0.25f, 0.5f, 0.77f, 1.0f}) {
        ch.value = v;
        EXPECT_EQ(faderKnobTop(g, ch), yOf(e, v) - 16) << "case value " << v;
    }
    ch.value = 0.9f;
    // A value above the upper limit is drawn at the limit, so the knob sits on 0.6 rather than
    // 0.9.
    ch.upperLimit = 0.6f;
    EXPECT_FLOAT_EQ(faderLimitedValue(ch), 0.6f);
    EXPECT_EQ(faderKnobTop(g, ch), yOf(e, 0.6f) - 16);
    ch.value = 0.1f;
    // The upper limit of 0.6 is still set here, and the lower limit raises 0.1 to 0.3.
    ch.lowerLimit = 0.3f;
    EXPECT_FLOAT_EQ(faderLimitedValue(ch), 0.3f);
}

TEST(FaderLogic, HitZonesInOrder) {
    FaderChannel ch[2];
    ch[0].value = 0.5f;
    ch[1].value = 0.25f;
    ch[0].defaultValue = 0.8f;
    ch[0].upperLimit = 0.9f;
    ch[0].lowerLimit = 0.1f;
    {
        const FaderGeometry g = faderGeometry(60, 240, 0, kFaderMono);
        const Expected e = expectedLayout(240, 0, false);
        // With trackTop 18 and length 176, value 0.5 puts the knob top at 90 and default 0.8 puts
        // the marker at 54.
        const int top = yOf(e, 0.5) - 16, marker = yOf(e, 0.8);
        // The knob covers x from cx - 12 up to but not including cx + 12, and 32 rows from its
        // top; just below it the range bar is hit. The range bar begins at row 35 for the upper
        // limit 0.9 (18 + int(17.6)). In mono the value box spans the full width down to the last
        // row, 239.
        struct Case {
            const char* name;
            int x, y, zone;
        } cases[] = {
            {"knob left edge", 30 - 12, top, kZoneKnob0},
            {"knob right edge excluded", 30 + 12, top + 5, kZoneNone},
            {"knob bottom excluded", 30, top + 32, kZoneRangeBar},
            {"default marker", 30 + 15, marker - 5, kZoneDefaultMarker},
            {"default marker bottom excluded", 30 + 15, marker + 5, kZoneNone},
            {"range bar", 31, e.trackTop + static_cast<int>(e.trackLength * (1 - 0.9f)), kZoneRangeBar},
            {"above range bar", 31, e.trackTop + static_cast<int>(e.trackLength * (1 - 0.9f)) - 1, kZoneNone},
            {"value box", 0, e.valueBoxTop, kZoneBox0},
            {"value box right half mono", 59, 239, kZoneBox0},
            {"below value box", 10, 240, kZoneNone},
        };
        for (const Case& c : cases)
            EXPECT_EQ(faderHitZone(g, ch, c.x, c.y), c.zone) << "case " << c.name;
    }
    for (int mode : {kFaderStereo, kFaderDual}) {
        // Width 64 gives cx 32. With two channels the track is 163 long from row 18, the channel
        // row is at 202 and the value boxes are at 215.
        const FaderGeometry g = faderGeometry(64, 240, 0, mode);
        const Expected e = expectedLayout(240, 0, true);
        const int top0 = yOf(e, 0.5) - 16, top1 = yOf(e, 0.25) - 16;
        const bool stereo = mode == kFaderStereo;
        // The left and right knobs split at cx, and the default marker reaches out to cx - 18. The
        // channel row splits into quarters of 16 pixels: x 15 is L and 48 is R. From 16 to 47 is
        // LR in stereo, while in dual 16 belongs to L and 47 to R.
        struct Case {
            const char* name;
            int x, y, zone;
        } cases[] = {
            {"left knob", 32 - 14, top0, kZoneKnob0},
            {"right knob", 32, top1, kZoneKnob1},
            {"right knob's place on the left", 20, top1 + 2, kZoneNone},
            {"wider default marker", 32 - 18, yOf(e, 0.8), kZoneDefaultMarker},
            {"L", 15, e.channelRowTop, kZoneButtonL},
            {"second quarter", 16, e.channelRowTop + 9, stereo ? kZoneButtonLR : kZoneButtonL},
            {"third quarter", 47, e.channelRowTop, stereo ? kZoneButtonLR : kZoneButtonR},
            {"R", 48, e.channelRowTop, kZoneButtonR},
            {"left box", 31, e.valueBoxTop, kZoneBox0},
            {"right box", 32, e.valueBoxTop, kZoneBox1},
        };
        for (const Case& c : cases)
            EXPECT_EQ(faderHitZone(g, ch, c.x, c.y), c.zone) << "case " << c.name << " mode " << mode;
    }
}

TEST(FaderLogic, DragFollowsThePointerFromTheGrabAndAClickProposesNothing) {
    // In stereo the track runs 163 pixels from row 18, so value 0.3 lies on row 133 and the grab
    // row is 126.
    const FaderGeometry g = faderGeometry(60, 240, 0, kFaderStereo);
    const Expected e = expectedLayout(240, 0, true);
    FaderChannel ch[2];
    ch[0].value = 0.3f;
    ch[1].value = 0.45f;
    const int grabY = yOf(e, 0.3) - 7; // the knob grabbed 7 pixels above its value line
    FaderGrab grab = faderGrab(g, ch, 0, grabY);
    EXPECT_EQ(grab.grabOffset, 7);
    // linkOffset is the second channel's value minus the grabbed one's, 0.45 - 0.3.
    EXPECT_FLOAT_EQ(grab.linkOffset, 0.15f);
    float v = -1;
    // A press with no pointer move returns false, so a click proposes no value.
    EXPECT_FALSE(faderDragValue(g, &grab, grabY, &v)) << "case press without a move";
    for (int dy : {-30, -1, 1, 200}) {
        ASSERT_TRUE(faderDragValue(g, &grab, grabY + dy, &v));
        // The grab offset is kept, so the value line follows 7 rows below the pointer. Proposals
        // are not clamped: dy 200 gives (181 - 7 - 326) / 163, about -0.93.
        const double expected = double(e.trackTop + e.trackLength - 7 - (grabY + dy)) / e.trackLength;
        EXPECT_NEAR(v, expected, 1e-6) << "case dy " << dy;
    }
    // Back on the grab row after a move: the formula again.
    ASSERT_TRUE(faderDragValue(g, &grab, grabY, &v));
    EXPECT_NEAR(v, double(e.trackTop + e.trackLength - 7 - grabY) / e.trackLength, 1e-6);

    // A fader too small for its track proposes nothing and computes nothing odd.
    const FaderGeometry tiny = faderGeometry(60, 40, 16, kFaderStereo);
    // Height 40 with caption 16 leaves a track of 40 - 34 - 46 - 13 = -53 pixels.
    EXPECT_LE(tiny.trackLength, 0);
    FaderGrab g2 = faderGrab(tiny, ch, 1, 5);
    // Both the drag and the direct pointer mapping return false for that track.
    EXPECT_FALSE(faderDragValue(tiny, &g2, 9, &v));
    EXPECT_FALSE(faderPointerValue(tiny, 0, 9, &v));
}

TEST(FaderLogic, KeyStepsWithModifiers) {
    FaderSteps steps;
    steps.smallStep = 0.04f;
    steps.bigStep = 0.25f;
    // Ctrl scales the small step by 0.2, and Ctrl with Shift scales it by 0.05. Shift alone takes
    // the big step, and the Page keys take the big step whatever Ctrl says. Home and End give 1
    // and 0, and Delete returns the third argument, 0.6.
    struct Case {
        const char* name;
        FaderValueKey key;
        bool ctrl, shift;
        float expected;
    } cases[] = {
        {"up", kKeyUp, false, false, 0.5f + 0.04f},
        {"up ctrl", kKeyUp, true, false, 0.5f + 0.04f * 0.2f},
        {"up shift", kKeyUp, false, true, 0.5f + 0.25f},
        {"up shift ctrl", kKeyUp, true, true, 0.5f + 0.04f * 0.05f},
        {"down", kKeyDown, false, false, 0.5f - 0.04f},
        {"down ctrl", kKeyDown, true, false, 0.5f - 0.04f * 0.2f},
        {"page up", kKeyPageUp, false, false, 0.75f},
        {"page up ctrl ignores ctrl", kKeyPageUp, true, false, 0.75f},
        {"page down", kKeyPageDown, false, false, 0.25f},
        {"home", kKeyHome, false, false, 1.0f},
        {"end", kKeyEnd, false, false, 0.0f},
        {"delete", kKeyDelete, false, false, 0.6f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(faderKeyValue(c.key, 0.5f, 0.6f, steps, c.ctrl, c.shift), c.expected)
            << "case " << c.name;
    // Proposals are not clamped: PgUp at 0.95 proposes 1.05.
    steps.bigStep = 0.1f;
    // A tolerance is used because the float sum 0.95 + 0.1 is not exactly 1.05.
    EXPECT_NEAR(faderKeyValue(kKeyPageUp, 0.95f, 0.5f, steps, false, false), 1.05f, 1e-6);
}

TEST(FaderLogic, SelectionMovesByMode) {
    // Left and right move the selection through 0, 1 and 2 in stereo, jump between 0 and 2 in
    // dual, and keep mono at 0.
    struct Case {
        int mode, selection, left, right;
    } cases[] = {
        {kFaderMono, 0, 0, 0},   {kFaderStereo, 0, 0, 1}, {kFaderStereo, 1, 0, 2},
        {kFaderStereo, 2, 1, 2}, {kFaderDual, 0, 0, 2},   {kFaderDual, 2, 0, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(faderSelectionLeft(c.mode, c.selection), c.left) << "case " << c.mode << "/" << c.selection;
        EXPECT_EQ(faderSelectionRight(c.mode, c.selection), c.right)
            << "case " << c.mode << "/" << c.selection;
    }
    // Stereo selection 1 reports 3 and dual selection 2 reports 2, while mono reports 1 even for
    // selection 2.
    EXPECT_EQ(faderSelectedChannels(kFaderStereo, 1), 3);
    EXPECT_EQ(faderSelectedChannels(kFaderDual, 2), 2);
    EXPECT_EQ(faderSelectedChannels(kFaderMono, 2), 1);
}

TEST(FaderLogic, ScaleLinesFromStepOrMarks) {
    // Around the default 0.5 with step 0.25, the lines run downward first (0.25, 0.0) and then
    // upward (0.75, 1.0). The default itself gets no line.
    std::vector<double> v = faderScaleValues(0.5, 0.25, {}, 150);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_DOUBLE_EQ(v[0], 0.25);
    EXPECT_DOUBLE_EQ(v[1], 0.0);
    EXPECT_DOUBLE_EQ(v[2], 0.75);
    EXPECT_DOUBLE_EQ(v[3], 1.0);
    EXPECT_EQ(faderScaleValues(0.5, 0.1, {}, 150).size(), 10u)
        << "case step 0.1 (0.0 and 1.0 inside the slack)";
    // Steps that are zero, negative or not a number give no lines.
    EXPECT_TRUE(faderScaleValues(0.5, 0.0, {}, 150).empty()) << "case step 0";
    EXPECT_TRUE(faderScaleValues(0.5, -0.1, {}, 150).empty()) << "case negative step";
    EXPECT_TRUE(faderScaleValues(0.5, kNaN, {}, 150).empty()) << "case step not a number";
    // When marks are given, they are the only lines, each kept as its float value widened to
    // double.
    v = faderScaleValues(0.5, 0.1, {0.2f, 0.9f}, 150);
    ASSERT_EQ(v.size(), 2u) << "case marks replace steps";
    EXPECT_DOUBLE_EQ(v[1], double(0.9f));

    // A tiny step or a huge default stays bounded by the track length.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_LE(faderScaleValues(0.5, 1e-30, {}, 150).size(), 2u * 151);
    EXPECT_LE(faderScaleValues(1e30, 0.1, {}, 150).size(), 2u * 151);
    EXPECT_LE(faderScaleValues(-1e30, 1e-20, {}, 150).size(), 2u * 151);
    EXPECT_TRUE(faderScaleValues(kInf, 0.1, {}, 150).empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(FaderLogic, ValuesFarOutsideTheTrackStayInsideInt) {
    const FaderGeometry g = faderGeometry(60, 240, 0, kFaderMono);
    // Huge, infinite and NaN values must map to rows within ±2^25, so pixel arithmetic on the
    // result stays far from int overflow.
    for (double v : {1e30, -1e30, double(kInf), double(-kInf), double(kNaN)}) {
        const int y = faderValueY(g, v);
        EXPECT_GT(y, -(1 << 25)) << "case " << v;
        EXPECT_LT(y, 1 << 25) << "case " << v;
    }
    FaderChannel ch[2];
    ch[0].upperLimit = 1e30f;
    ch[0].lowerLimit = -1e30f;
    ch[0].defaultValue = 1e30f;
    // Limits and a default of ±1e30 must not disturb the hit test, so (30, 100) still lies on the
    // range bar.
    EXPECT_EQ(faderHitZone(g, ch, 30, 100), kZoneRangeBar) << "case huge limits";
}

TEST(FaderLogic, ValueBoxTextsByModeAndEdit) {
    // Each format's %s takes the matching text, and %% prints as % once formatted.
    const wchar_t* formats[2] = {L"%s dB", L"%s %%"};
    const wchar_t* texts[2] = {L"-3.0", L"50"};
    // state is 1 when box 0 is pressed in mono, 2 when box 1 is pressed in stereo, 3 while editing
    // selection 0 and 4 while editing selection 2. The side being edited shows its format string
    // unformatted, %% included, and a stereo edit turns split off. Mono formats both texts with
    // format 0, stereo selection 1 formats both with format 1, and dual gives each side its own
    // format.
    struct Case {
        const char* name;
        int mode;
        bool edit;
        int selection, zone;
        const wchar_t *t0, *t1;
        bool split;
        int state;
    } cases[] = {
        {"mono", kFaderMono, false, 0, 0, L"-3.0 dB", L"50 dB", false, 0},
        {"mono pressed", kFaderMono, false, 0, kZoneBox0, L"-3.0 dB", L"50 dB", false, 1},
        {"mono edit", kFaderMono, true, 0, 0, L"%s dB", L"50 dB", false, 3},
        {"stereo uses format 1", kFaderStereo, false, 1, kZoneBox1, L"-3.0 %", L"50 %", true, 2},
        {"stereo edit left", kFaderStereo, true, 0, 0, L"%s dB", L"50 dB", false, 3},
        {"stereo edit right", kFaderStereo, true, 2, 0, L"-3.0 dB", L"%s dB", false, 4},
        {"dual", kFaderDual, false, 0, 0, L"-3.0 dB", L"50 %", true, 0},
        {"dual edit right", kFaderDual, true, 2, 0, L"-3.0 dB", L"%s %%", true, 4},
    };
    for (const Case& c : cases) {
        const FaderBoxTexts t = faderBoxTexts(c.mode, c.edit, c.selection, c.zone, formats, texts);
        EXPECT_EQ(t.text0, c.t0) << "case " << c.name;
        EXPECT_EQ(t.text1, c.t1) << "case " << c.name;
        EXPECT_EQ(t.split, c.split) << "case " << c.name;
        EXPECT_EQ(t.state, c.state) << "case " << c.name;
    }
    const wchar_t* unset[2] = {nullptr, nullptr};
    // Null formats and texts give an empty first text.
    EXPECT_EQ(faderBoxTexts(kFaderMono, false, 0, 0, unset, unset).text0, L"") << "case unset";
}

TEST(FaderLogic, EditRectLeavesRoomForTheUnit) {
    const FaderGeometry g = faderGeometry(61, 240, 0, kFaderDual);
    // Width 61 in dual: the left edit box runs from x 1 to (61 - 1) / 2 - 1, minus the last
    // argument 12 to leave room for the unit. Vertically it runs from one row to 22 rows below the
    // value box top.
    EditRect r = faderEditRect(g, kFaderDual, kSelectLeft, 0, 12);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.right, (61 - 1) / 2 - 1 - 12);
    EXPECT_EQ(r.top, 240 - 25 + 1);
    EXPECT_EQ(r.bottom, 240 - 25 + 25 - 3);
    // The fourth argument shifts the right box's left edge, here from 31 to 36, and the right edge
    // stops two pixels short of the width.
    r = faderEditRect(g, kFaderDual, kSelectRight, 5, 0);
    EXPECT_EQ(r.left, (61 - 1) / 2 + 1 + 5);
    EXPECT_EQ(r.right, 61 - 2);
    // In stereo the right selection still edits from x 1; its format comes from channel 0 while
    // its text comes from channel 1.
    r = faderEditRect(g, kFaderStereo, kSelectRight, 0, 0);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(faderEditFormatChannel(kFaderStereo, kSelectRight), 0);
    EXPECT_EQ(faderEditFormatChannel(kFaderDual, kSelectRight), 1);
    EXPECT_EQ(faderEditTextChannel(kSelectRight), 1);
}
