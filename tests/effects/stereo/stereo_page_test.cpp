// The stereo processor's page: every fader's proposal (a move or a
// typed value) stored through its group and sent on the MIDI loopback, outside changes reaching
// the faders, and help over each fader reaching the help seam with its popup.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "help/help.h"
#include "page_test_support.h"
#include "stereo_page.h"
#include "stereo_params.h"

using namespace pagetest;

namespace {

std::vector<HelpRecord>& g_help = RecordedHelp();

using RecordingStereoParams = RecordingEffect<StereoParams, IStereoParams, 3>;

using P = IStereoParams;
struct Fader : FaderGroup<P> {
    int popup;
};
const Fader kFaders[] = {
    {kIdcGain, "Gain", &P::GetGain, &P::FormatGain, 0, 1302},
    {kIdcMix, "Mix", &P::GetMix, &P::FormatMix, 1, 1303},
    {kIdcPhase, "Phase", &P::GetPhase, &P::FormatPhase, 2, 1304},
    {kIdcSpatial, "Spatial", &P::GetSpatial, &P::FormatSpatial, 3, 1305},
    {kIdcLowFreq, "Low Freq", &P::GetLowFreq, &P::FormatLowFreq, 4, 1306},
};

class StereoPageTest : public EffectPageTest<RecordingStereoParams> {
protected:
    RecordedHelpRequests help;
    OkMessageBoxes boxes;
};

} // namespace

TEST_F(StereoPageTest, MovesAndTypedValuesAreStoredAndSent) {
    OpenPage page(1, params.privateInterface());
    // A proposed value of channel 0, then a typed display value, for each fader.
    struct Case {
        int fader;
        float moved;
        const wchar_t* typed;
        double stored; // the typed value's word by the group's inverse mapping
    } cases[] = {
        {0, 0.7f, L"-6", -6.0 / 30 + 0.5}, {1, 0.25f, L"-100", 0.0}, {2, 0.9f, L"2", 0.25},
        {3, 0.1f, L"2", 2.0 / 60 + 0.5},   {4, 0.33f, L"400", 0.75},
    };
    for (const Case& c : cases)
        expectMovedAndTyped(page, kFaders[c.fader], c.moved, c.typed, static_cast<float>(c.stored));
}

TEST_F(StereoPageTest, OutsideChangesReachTheFaders) {
    OpenPage page(1, params.privateInterface());
    Pump();
    // As the MIDI input thread would: controller 3 (Spatial) at full; nothing is sent back.
    ASSERT_EQ(params.face()->SetMidiController(3, 1.0f), S_OK);
    Pump();
    EXPECT_EQ(FaderValue(page.control(kIdcSpatial), 0), 1.0f);
    EXPECT_EQ(FaderText(page.control(kIdcSpatial), 0), L"30.0");
    EXPECT_TRUE(midi.messages.empty());
    // A loaded program file ("Bass") refreshes every fader.
    page.send(DLGM_OPENPROGRAM, reinterpret_cast<WPARAM>(L"C:\\bass.fxp"), 0);
    Pump();
    const float bass[5] = {0.5f, 1.0f, 0.75f, 0.5f, 0.75f};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(FaderValue(page.control(kFaders[i].id), 0), bass[i]) << "case " << kFaders[i].name;
        EXPECT_EQ(FaderText(page.control(kFaders[i].id), 0), text(kFaders[i])) << "case " << kFaders[i].name;
    }
}

TEST_F(StereoPageTest, HelpOverEachFaderOpensItsPopup) {
    HelpFolder folder(L"C:\\help\\");
    OpenPage page(1, params.privateInterface());
    for (const Fader& f : kFaders) {
        g_help.clear();
        page.help(f.id);
        ASSERT_EQ(g_help.size(), 1u) << "case " << f.name;
        EXPECT_EQ(g_help[0].command, static_cast<UINT>(HELP_WM_HELP)) << "case " << f.name;
        EXPECT_EQ(g_help[0].window, page.control(f.id)) << "case " << f.name;
        EXPECT_EQ(g_help[0].path, L"C:\\help\\ZephLine.HLP") << "case " << f.name;
        const auto* popups = reinterpret_cast<const DWORD*>(g_help[0].data);
        ASSERT_TRUE(popups) << "case " << f.name;
        int found = 0;
        for (int i = 0; popups[2 * i]; ++i)
            if (popups[2 * i] == static_cast<DWORD>(f.id)) found = static_cast<int>(popups[2 * i + 1]);
        EXPECT_EQ(found, f.popup) << "case " << f.name;
    }
    // Over the page itself: the page topic.
    g_help.clear();
    page.send(WM_COMMAND, MAKEWPARAM(IDM_HELP, 1), 0);
    ASSERT_EQ(g_help.size(), 1u);
    EXPECT_EQ(g_help[0].command, static_cast<UINT>(HELP_CONTEXT));
    EXPECT_EQ(g_help[0].data, 1300u);
}
