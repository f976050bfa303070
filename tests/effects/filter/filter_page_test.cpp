// The filter's pages, headless: their children against the layout tables, the refresh rules by
// mode and input format, the plot's markers by mode, and a typed frequency reaching the parameter,
// the MIDI output and the plot.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "filter_page.h"
#include "filter_params.h"
#include "page_test_support.h"
#include "wave_formats.h"

using namespace pagetest;

namespace {

using RecordingFilterParams = RecordingEffect<FilterParams, IFilterParams, 0>;

// Returns the index of the selected button in a button row; the tests compare it with the pole row
// on screen, which can differ from the stored Poles word.
int RowSelection(HWND row) {
    return static_cast<int>(SendMessageW(row, BRM_GETSELECTION, 0, 0));
}

class FilterPageTest : public EffectPageTest<RecordingFilterParams> {
protected:
    OkMessageBoxes boxes;
};

} // namespace

TEST_F(FilterPageTest, ChildrenFollowTheLayoutTables) {
    // Each case gives the page, the control ID, the expected window class and the caption; the
    // ampersand marks the access key, and an empty caption means the control carries none.
    const ChildCase cases[] = {
        {1, kIdcGain, ZEPHCTRL_FADER, L""},
        {1, kIdcQ, ZEPHCTRL_FADER, L"&Q"},
        {1, kIdcMode, ZEPHCTRL_BUTTONROW, L"Mo&de"},
        {1, kIdcOutput, ZEPHCTRL_BUTTON, L"&Output"},
        {1, kIdcLfoPhase, ZEPHCTRL_FADER, L"&Phase"},
        {1, kIdcTrackDest, ZEPHCTRL_BUTTONROW, L"D&est"},
        {1, kIdcTrackAmount, ZEPHCTRL_FADER, L"Amo&unt"},
        {2, kIdcMix, ZEPHCTRL_FADER, L"Mix"},
        {2, kIdcPoles, ZEPHCTRL_BUTTONROW, L""},
        {2, kIdcPlot, ZEPHCTRL_FREQPLOT, L""},
    };
    ExpectChildren(params.privateInterface(), cases);
    OpenPage two(2, params.privateInterface());
    // Page 2 leaves the LFO frequency fader out.
    EXPECT_EQ(two.control(kIdcLfoFrequency), nullptr) << "page 2 carries six parameters";
    // Rows and the Output button carry their texts.
    OpenPage one(1, params.privateInterface());
    wchar_t text[16] = {};
    // MAKEWPARAM puts the button index in the low word and the buffer size in characters in the
    // high word; this reads button 2 of the shape row and then button 3 of the pole row.
    SendMessageW(one.control(kIdcLfoShape), BRM_GETTEXT, MAKEWPARAM(2, 16), reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, L"Triangle");
    SendMessageW(one.control(kIdcPoles), BRM_GETTEXT, MAKEWPARAM(3, 16), reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, L"4 pol");
}

TEST_F(FilterPageTest, BandModesShowTheEvenPoleCountsAndTheQFaderFollowsTheMode) {
    OpenPage page(1, params.privateInterface());
    struct Case {
        int mode, poles;
        int shownRow;
        bool qEnabled;
        float qSmallStep;
    };
    // In modes 2 and 3, stored poles 0 or 1 show row 1 and stored poles 2 or 3 show row 3, so band
    // modes only display the even pole counts; modes 0 and 1 show the stored row. Q is greyed only
    // for mode 0 with poles 0, and its fine step is 0.025 in modes 0 and 1 and about 1/30 in modes
    // 2 and 3.
    const Case cases[] = {
        {0, 0, 0, false, 0.025f},       {0, 2, 2, true, 0.025f}, {2, 0, 1, true, 0.0333333313f},
        {3, 2, 3, true, 0.0333333313f}, {1, 1, 1, true, 0.025f}, {2, 3, 3, true, 0.0333333313f},
    };
    for (const Case& c : cases) {
        // Poles is stored before the mode notification, so the refresh that follows the mode
        // selection is the one that decides the shown row.
        p()->SetPoles(c.poles);
        page.notify(kIdcMode, BRN_SELECT, c.mode);
        int mode = -1, poles = -1;
        p()->GetMode(&mode);
        p()->GetPoles(&poles);
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(poles, c.poles) << "the stored word stays";
        EXPECT_EQ(RowSelection(page.control(kIdcPoles)), c.shownRow)
            << "mode " << c.mode << " poles " << c.poles;
        EXPECT_EQ(IsWindowEnabled(page.control(kIdcQ)) != 0, c.qEnabled)
            << "mode " << c.mode << " poles " << c.poles;
        EXPECT_FLOAT_EQ(FaderSmallStep(page.control(kIdcQ), 0), c.qSmallStep) << "mode " << c.mode;
    }
    ASSERT_FALSE(midi.messages.empty());
    // The short message keeps the status in its low byte, so bits 8 to 14 hold the controller
    // number; the last message here comes from the loop's last mode selection.
    EXPECT_EQ((midi.messages.back() >> 8) & 0x7F, 4u) << "a selected mode sends controller 4";
}

TEST_F(FilterPageTest, StereoInputDisablesOutputAndEnablesThePhase) {
    OpenPage page(1, params.privateInterface());
    // A two-channel input greys the Output button, forces it to show stereo and enables the phase
    // fader, even though the stored Output word is still 0.
    connectInput(Pcm(44100, 2));
    EXPECT_FALSE(IsWindowEnabled(page.control(kIdcOutput)));
    EXPECT_TRUE(ButtonState(page.control(kIdcOutput))) << "shown stereo";
    EXPECT_TRUE(IsWindowEnabled(page.control(kIdcLfoPhase))) << "though the Output word is mono";
    // With mono input again, the button shows the stored word and the phase fader stays grey until
    // the click below stores 1 in Output.
    connectInput(Pcm(44100, 1));
    EXPECT_TRUE(IsWindowEnabled(page.control(kIdcOutput)));
    EXPECT_FALSE(ButtonState(page.control(kIdcOutput)));
    EXPECT_FALSE(IsWindowEnabled(page.control(kIdcLfoPhase)));
    page.notify(kIdcOutput, BTN_CLICKED, 0);
    BYTE output = 0;
    p()->GetOutput(&output);
    EXPECT_EQ(output, 1);
    EXPECT_TRUE(IsWindowEnabled(page.control(kIdcLfoPhase)));
}

TEST_F(FilterPageTest, FrequencyFaderStopsAtTheModesCap) {
    OpenPage page(1, params.privateInterface());
    EXPECT_FLOAT_EQ(FaderUpperLimit(page.control(kIdcFrequency), 0), 1.0f) << "no input: no limit";
    connectInput(Pcm(11025, 1));
    // The cap is rate × 0.45454544 in mode 0 and rate × 0.4 in mode 2, mapped to the fader by word
    // = log(f / 20) / log 500; at 11,025 Hz that gives 5011 Hz (about 0.889) and 4410 Hz (about
    // 0.868).
    const double lp = std::log(11025.0 * 0.45454544 / 20.0) / std::log(500.0);
    EXPECT_NEAR(FaderUpperLimit(page.control(kIdcFrequency), 0), lp, 1e-5);
    page.notify(kIdcMode, BRN_SELECT, 2);
    EXPECT_NEAR(FaderUpperLimit(page.control(kIdcFrequency), 0),
                std::log(11025.0 * 0.4 / 20.0) / std::log(500.0), 1e-5);
    connectInput(Pcm(44100, 1));
    // The mode is still 2 here, so the cap is 0.4 × 44,100 = 17,640 Hz, which lies above the 20 ×
    // 500 = 10 kHz the fader reaches at 1.0.
    EXPECT_FLOAT_EQ(FaderUpperLimit(page.control(kIdcFrequency), 0), 1.0f) << "10 kHz lies below the cap";
}

TEST_F(FilterPageTest, MarkerKindsFollowTheMode) {
    OpenPage page(2, params.privateInterface());
    HWND plot = page.control(kIdcPlot);
    struct Case {
        int mode, poles;
        float frequency, q;
        int kinds[5];
    };
    // Each case lists the kinds of markers 0 to 4. Markers 3 and 4 appear only in modes 2 and 3,
    // and marker 2 is a bottom line instead of free only for mode 0 with poles 0. The last case's
    // word 0.964 is 20 × 500^0.964, about 8 kHz.
    const Case cases[] = {
        {0, 1, 0.6f, 0.125f, {PMK_LEFT, PMK_RIGHT, PMK_VLINE_FREE, PMK_NONE, PMK_NONE}},
        {0, 0, 0.6f, 0.125f, {PMK_LEFT, PMK_RIGHT, PMK_VLINE_BOTTOM, PMK_NONE, PMK_NONE}},
        {1, 3, 0.6f, 0.125f, {PMK_RIGHT, PMK_LEFT, PMK_VLINE_FREE, PMK_NONE, PMK_NONE}},
        {2, 1, 0.6f, 0.5f, {PMK_NONE, PMK_RIGHT, PMK_VLINE_FREE, PMK_VLINE_BOTTOM, PMK_VLINE_BOTTOM}},
        {3, 3, 0.6f, 0.5f, {PMK_RIGHT, PMK_NONE, PMK_VLINE_FREE, PMK_VLINE_BOTTOM, PMK_VLINE_BOTTOM}},
        // 8 kHz with a low Q: the upper band edge lies beyond 20 kHz.
        {2, 1, 0.964093685f, 0.0f, {PMK_NONE, PMK_RIGHT, PMK_VLINE_FREE, PMK_VLINE_BOTTOM, PMK_NONE}},
    };
    for (const Case& c : cases) {
        // Poles, frequency and Q are stored first, and the mode notification then rebuilds the
        // markers from all of them.
        p()->SetPoles(c.poles);
        p()->SetFrequency(c.frequency);
        p()->SetQ(c.q);
        page.notify(kIdcMode, BRN_SELECT, c.mode);
        for (int m = 0; m < 5; ++m)
            EXPECT_EQ(MarkerKind(plot, m), c.kinds[m])
                << "mode " << c.mode << " poles " << c.poles << " marker " << m;
    }
    // A refresh of a page-1 control (the LFO amount moved by MIDI) keeps the markers in place.
    const float before = MarkerPos(plot, 2);
    // Controller 7 at full scale moves the LFO amount; Pump delivers the resulting refresh
    // messages to the page before marker 2 is read again.
    ASSERT_EQ(p()->SetMidiController(7, 1.0f), S_OK);
    Pump();
    EXPECT_FLOAT_EQ(MarkerPos(plot, 2), before);
    // Marker 4 stays hidden as in the last case, so the refresh does not bring back the edge that
    // lies beyond 20 kHz.
    EXPECT_EQ(MarkerKind(plot, 4), PMK_NONE);
}

TEST_F(FilterPageTest, TypedFrequencyOnPage2SetsItSendsItAndMovesThePlot) {
    OpenPage page(2, params.privateInterface());
    HWND plot = page.control(kIdcPlot);
    // FDN_TEXT0 carries the typed string in WPARAM, as text entered into fader 0's field.
    page.notify(kIdcFrequency, FDN_TEXT0, reinterpret_cast<WPARAM>(L"1500"));
    float word = 0.0f;
    p()->GetFrequency(&word);
    // The word maps back through f = 20 × 500^word; 1500 Hz is word ln 75 / ln 500, about 0.695.
    EXPECT_NEAR(20.0 * std::pow(500.0, static_cast<double>(word)), 1500.0, 0.01);
    EXPECT_EQ(FaderText(page.control(kIdcFrequency), 0), L"1500");
    ASSERT_FALSE(midi.messages.empty());
    EXPECT_EQ((midi.messages.back() >> 8) & 0x7F, 2u) << "controller 2";
    // The plot spans three decades from 20 Hz, so its position is log10(f / 20) / 3; 1500 Hz lands
    // at about 0.625.
    EXPECT_NEAR(MarkerPos(plot, 2), std::log10(1500.0 / 20.0) / 3.0, 1e-4);
    const ZephBiquadSection* s0 =
        reinterpret_cast<const ZephBiquadSection*>(SendMessageW(plot, FPM_GETSECTION, MAKEWPARAM(0, 0), 0));
    ASSERT_NE(s0, nullptr);
    // t = tan(π f / fs) at 44,100 Hz, and the default Q of about 0.707 makes b0 the bilinear
    // second-order Butterworth low-pass value t² / (t² + √2 t + 1).
    const double t = std::tan(3.14159265358979 * 1500.0 / 44100.0);
    EXPECT_NEAR(s0->b0, t * t / (t * t + std::sqrt(2.0) * t + 1.0), 1e-4) << "the curve's section follows";

    // Dragging a handle moves its parameter and sends nothing.
    midi.messages.clear();
    // Marker 2 at position 0.5 stands for 20 × 10^1.5, about 632 Hz, so the stored frequency word
    // must map back to that frequency.
    page.send(PTN_MARKERPOS, 2, ZephFloatToBits(0.5f));
    p()->GetFrequency(&word);
    EXPECT_NEAR(20.0 * std::pow(500.0, static_cast<double>(word)), 20.0 * std::pow(10.0, 1.5), 0.01);
    // PTN_MARKERPOS2 carries marker 2's vertical position, which sets the Q handle; neither drag
    // may add a MIDI message.
    page.send(PTN_MARKERPOS2, 2, ZephFloatToBits(0.9f));
    EXPECT_TRUE(midi.messages.empty());
    float y = 0.0f;
    p()->GetQHandle(&y);
    EXPECT_NEAR(y, 0.9f, 1e-4) << "in LP the handle's height is the resonance peak";
}
