// The equaliser's pages, headless: their children against the layout tables, the band switches
// and the faders they enable, the frequency faders' limits by input rate, the plot's markers by
// band switch and their drags, and which master fader sends MIDI.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "page_test_support.h"
#include "paramEq_page.h"
#include "paramEq_params.h"
#include "wave_formats.h"

using namespace pagetest;

namespace {

using RecordingEqParams = RecordingEffect<EqParams, IEqParams, 0>;

// Each test opens pages on params' private interface and reads back through p(); the MIDI record
// in midi collects what page actions send.
class EqPageTest : public EffectPageTest<RecordingEqParams> {
protected:
    OkMessageBoxes boxes;
};

} // namespace

TEST_F(EqPageTest, ChildrenFollowTheLayoutTables) {
    // Each row gives the page, the control id, the control kind expected there and its text. Page
    // 1's gain faders carry no text, while page 2's Q faders are the ones labelled with the Mid
    // band names.
    const ChildCase cases[] = {
        {1, kIdcGain, ZEPHCTRL_FADER, L""},
        {1, kIdcBassOn, ZEPHCTRL_BUTTON, L""},
        {1, kIdcBassFrequency, ZEPHCTRL_FADER, L"Frequency"},
        {1, kIdcMid1Q, ZEPHCTRL_FADER, L"Q"},
        {1, kIdcMid2Gain, ZEPHCTRL_FADER, L""},
        {1, kIdcTrebleFrequency, ZEPHCTRL_FADER, L"Frequency"},
        {2, kIdcPlot, ZEPHCTRL_FREQPLOT, L""},
        {2, kIdcBassOn, ZEPHCTRL_BUTTON, L"&Bass"},
        {2, kIdcTrebleOn, ZEPHCTRL_BUTTON, L"&Treble"},
        {2, kIdcMid1Q, ZEPHCTRL_FADER, L"&Mid 1"},
        {2, kIdcMid2Q, ZEPHCTRL_FADER, L"M&id 2"},
    };
    ExpectChildren(params.privateInterface(), cases);
    OpenPage two(2, params.privateInterface());
    // Page 2 has no band gain faders at all, so looking one up must come back empty.
    EXPECT_EQ(two.control(kIdcBassGain), nullptr) << "page 2 drags the gains on the plot";
    OpenPage one(1, params.privateInterface());
    // The default texts come from the frequency mapping: Treble's text has two decimals and Mid
    // 1's has one.
    EXPECT_EQ(FaderText(one.control(kIdcTrebleFrequency), 0), L"8.00");
    EXPECT_EQ(FaderText(one.control(kIdcMid1Frequency), 0), L"500.0");
}

TEST_F(EqPageTest, BandSwitchesEnableTheirFaders) {
    OpenPage page(1, params.privateInterface());
    // A fresh program has every band off, so each switch reads unchecked and each fader it governs
    // is disabled. Bass and Treble have no Q fader, so their b.q is zero and is skipped.
    for (const EqBandControls& b : kEqBandControls) {
        EXPECT_FALSE(ButtonState(page.control(b.on)));
        EXPECT_FALSE(IsWindowEnabled(page.control(b.gain))) << b.on;
        EXPECT_FALSE(IsWindowEnabled(page.control(b.frequency))) << b.on;
        if (b.q) {
            EXPECT_FALSE(IsWindowEnabled(page.control(b.q))) << b.on;
        }
    }
    // The gain is set while the band is still off, so the last check can show that switching off
    // keeps the stored value.
    p()->SetBandGain(0.8f, 1);
    // One click stores 1 for band 1 and enables only Mid 1's three faders. It also sends
    // controller 12 at 127 on channel 0, the same controller that switches Mid 1 from MIDI in the
    // params test.
    page.notify(kIdcMid1On, BTN_CLICKED, 0);
    BYTE on = 0;
    p()->GetBandOn(&on, 1);
    EXPECT_EQ(on, 1);
    EXPECT_TRUE(ButtonState(page.control(kIdcMid1On)));
    for (int id : {kIdcMid1Gain, kIdcMid1Frequency, kIdcMid1Q})
        EXPECT_TRUE(IsWindowEnabled(page.control(id))) << id;
    EXPECT_FALSE(IsWindowEnabled(page.control(kIdcMid2Gain))) << "the other bands stay";
    ASSERT_FALSE(midi.messages.empty());
    EXPECT_EQ(midi.messages.back(), ControlChangeMessage(0, 12, 127));
    // A second click turns the band off again, and its faders go disabled.
    page.notify(kIdcMid1On, BTN_CLICKED, 0);
    EXPECT_FALSE(IsWindowEnabled(page.control(kIdcMid1Q)));
    float gain = 0.0f;
    p()->GetBandGain(&gain, 1);
    EXPECT_EQ(gain, 0.8f) << "the values stay";
}

TEST_F(EqPageTest, FrequencyFadersStopAtTheRatesCaps) {
    OpenPage page(1, params.privateInterface());
    struct Case {
        int rate; // 0: no input
        float mid2, treble;
    };
    // Mid 2 runs 500*16^x Hz and Treble 2000*8^x Hz, and the expected limits put their caps at
    // rate/2.2 and rate/2.1. At 11025 Hz that is 5011 Hz (x≈0.831) and 5250 Hz (x≈0.464). At 44100
    // Hz both caps lie above the band tops, so the limit stays 1.
    const Case cases[] = {
        {11025, static_cast<float>(std::log(11025.0 / 1100.0) / std::log(16.0)),
         static_cast<float>(std::log(11025.0 / 4200.0) / std::log(8.0))},
        {0, 1.0f, 1.0f},
        {8000, static_cast<float>(std::log(8000.0 / 1100.0) / std::log(16.0)),
         static_cast<float>(std::log(8000.0 / 4200.0) / std::log(8.0))},
        {44100, 1.0f, 1.0f},
    };
    // The cases alternate between capped and uncapped, so each one checks that the limits move
    // both down and back up.
    for (const Case& c : cases) {
        if (c.rate) {
            connectInput(Pcm(c.rate, 2));
        } else {
            // With no input format the caps go away and both limits return to 1.
            params.SetWaveFormat(nullptr, 0);
            params.NotifyEditors(0);
            Pump();
        }
        EXPECT_NEAR(FaderUpperLimit(page.control(kIdcMid2Frequency), 0), c.mid2, 1e-6) << c.rate;
        EXPECT_NEAR(FaderUpperLimit(page.control(kIdcTrebleFrequency), 0), c.treble, 1e-6) << c.rate;
    }
}

TEST_F(EqPageTest, MarkersShowWhileTheirBandIsOnAndDragsMoveTheBands) {
    OpenPage page(2, params.privateInterface());
    HWND plot = page.control(kIdcPlot);
    // Six markers serve four bands: marker 0 drives Bass, 2 drives Mid 1 and 4 drives Treble. None
    // is shown while every band is off.
    for (int m = 0; m < 6; ++m)
        EXPECT_EQ(MarkerKind(plot, m), PMK_NONE) << m;
    const int kinds[6] = {PMK_LEFT,       PMK_VLINE_BOTTOM, PMK_VLINE_FREE,
                          PMK_VLINE_FREE, PMK_RIGHT,        PMK_VLINE_BOTTOM};
    for (const EqBandControls& b : kEqBandControls)
        page.notify(b.on, BTN_CLICKED, 0);
    for (int m = 0; m < 6; ++m)
        EXPECT_EQ(MarkerKind(plot, m), kinds[m]) << m;
    EXPECT_TRUE(IsWindowEnabled(page.control(kIdcMid1Q)));
    const int count = static_cast<int>(SendMessageW(plot, FPM_GETSECTIONCOUNT, 0, 0));
    EXPECT_EQ(count, 4);

    // Master -6 dB with Bass +6 dB: the Bass handle at 0 dB.
    p()->SetBandGain(0.7f, 0);
    // The master word 0.3 is -6 dB and the band word 0.7 is +6 dB. Their sum, 0 dB, sets the
    // handle at 0.5 + 0/80.
    page.notify(kIdcGain, FDN_VALUE0, static_cast<WPARAM>(ZephFloatToBits(0.3f)));
    EXPECT_NEAR(MarkerPos(plot, 0), 0.5f, 1e-6);

    // The Treble handle dragged to the top stops at +15 dB and is shown there.
    page.notify(kIdcGain, FDN_VALUE0, static_cast<WPARAM>(ZephFloatToBits(0.5f)));
    midi.messages.clear();
    // Position 1.0 asks 0.5*80 = +40 dB above the 0 dB master. The band word stops at 1.0 (+15
    // dB), and the marker shows 0.5 + 15/80.
    page.send(PTN_MARKERPOS, 4, ZephFloatToBits(1.0f));
    float gain = 0.0f;
    p()->GetBandGain(&gain, 3);
    EXPECT_EQ(gain, 1.0f);
    EXPECT_NEAR(MarkerPos(plot, 4), 0.5f + 15.0f / 80.0f, 1e-6);
    // Mid 1's marker: frequency across, gain as its second position.
    page.send(PTN_MARKERPOS, 2, ZephFloatToBits(0.5f));
    page.send(PTN_MARKERPOS2, 2, ZephFloatToBits(0.55f));
    float frequency = 0.0f;
    p()->GetBandFrequency(&frequency, 1);
    EXPECT_NEAR(125.0 * std::pow(16.0, static_cast<double>(frequency)), 20.0 * std::pow(10.0, 1.5), 0.01);
    p()->GetBandGain(&gain, 1);
    EXPECT_NEAR(gain, 0.5f + (0.05f * 80.0f) / 30.0f, 1e-6);
    EXPECT_TRUE(midi.messages.empty()) << "drags and page 2's master fader send nothing";

    // Switching Mid 1 off hides its marker, disables its Q fader and drops the section count to
    // three.
    page.notify(kIdcMid1On, BTN_CLICKED, 0);
    EXPECT_EQ(MarkerKind(plot, 2), PMK_NONE);
    EXPECT_FALSE(IsWindowEnabled(page.control(kIdcMid1Q)));
    EXPECT_EQ(static_cast<int>(SendMessageW(plot, FPM_GETSECTIONCOUNT, 0, 0)), 3);
}

TEST_F(EqPageTest, OnlyPageOnesMasterFaderSendsAController) {
    struct Case {
        int page;
        size_t messages;
    };
    for (const Case c : {Case{1, 1}, Case{2, 0}}) {
        OpenPage page(c.page, params.privateInterface());
        midi.messages.clear();
        // 0.25*127 = 31.75 is sent as 31, so the controller value is truncated rather than
        // rounded.
        page.notify(kIdcGain, FDN_VALUE0, static_cast<WPARAM>(ZephFloatToBits(0.25f)));
        float gain = 0.0f;
        p()->GetGain(&gain);
        EXPECT_EQ(gain, 0.25f) << c.page;
        ASSERT_EQ(midi.messages.size(), c.messages) << c.page;
        if (c.messages) {
            EXPECT_EQ(midi.messages[0], ControlChangeMessage(0, 0, 31));
        }
    }
}
