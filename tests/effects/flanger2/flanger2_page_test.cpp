// The second flanger's page: no meter row without the registry value ShowMeter, the
// value labels over AdditionalLabels, the enable rules of the Output switch and the Phase fader for
// mono and stereo inputs, the switches' and the row's texts, help under the series' key, and that
// nothing is sent as MIDI.
#include <gtest/gtest.h>

#include "flanger2_interface.h"
#include "flanger2_page.h"
#include "flanger2_params.h"
#include "help/help.h"
#include "page_test_support.h"
#include "wave_formats.h"

using namespace pagetest;

namespace {

std::vector<HelpRecord>& g_help = RecordedHelp();

using RecordingAmbrotFlangerParams = RecordingEffect<AmbrotFlangerParams, IAmbrotFlangerParams, 0>;

class AmbrotFlangerPageTest : public EffectPageTest<RecordingAmbrotFlangerParams, 0> {
protected:
    RecordedHelpRequests help;
};

} // namespace

TEST_F(AmbrotFlangerPageTest, NoMeterRowWithoutTheRegistryValue) {
    ShowMeterSetting missing(-1);
    OpenPage page(1, params.privateInterface());
    ASSERT_TRUE(page.window());
    EXPECT_EQ(page.object()->control(IDC_METER), nullptr) << "no meter row without the registry value";
}

TEST_F(AmbrotFlangerPageTest, ValueLabelsShowWhatTheControlsShow) {
    AdditionalLabelsSetting labels(1);
    OpenPage page(1, params.privateInterface());
    EffectPage* o = page.object();
    ASSERT_TRUE(page.window());
    auto label = [&](int id) { return WindowText(o->valueLabel(id)); };
    // The factory program as the labels show it.
    EXPECT_EQ(label(kIdcGain), L"0.0 dB");
    EXPECT_EQ(label(kIdcLowPass), L"2.8 kHz");
    EXPECT_EQ(label(kIdcDistortion), L"100.0 %");
    EXPECT_EQ(label(kIdcPhase), L"0.0 \u00B0");
    EXPECT_EQ(label(kIdcOutput), L"mono");
    EXPECT_EQ(label(kIdcFxPhase), L"normal");
    EXPECT_EQ(label(kIdcLfoShape), L"Triangle");
    // Through the controls.
    page.notify(kIdcDistortion, FDN_VALUE0, ZephFloatToBits(0.5f));
    float distortion = 0;
    p()->GetDistortion(&distortion);
    EXPECT_EQ(distortion, 0.5f);
    EXPECT_EQ(label(kIdcDistortion), L"50.0 %");
    page.notify(kIdcLfoShape, BRN_SELECT, 1);
    EXPECT_EQ(label(kIdcLfoShape), L"Sine");
    page.notify(kIdcFxPhase, BTN_CLICKED, 0);
    EXPECT_EQ(label(kIdcFxPhase), L"invert");
    page.notify(kIdcLowPass, FDN_TEXT0, reinterpret_cast<WPARAM>(L"8"));
    EXPECT_EQ(label(kIdcLowPass), L"8.0 kHz");
    EXPECT_TRUE(midi.messages.empty()) << "nothing is sent as MIDI";
}

TEST_F(AmbrotFlangerPageTest, EveryFaderHasItsValueLabelWhateverTheMeterAndTheOutput) {
    // Faders 1000 to 1007 (Phase the last) each show their value with the unit in label id + 1000,
    // with the meter row and without, the Phase fader enabled (stereo input) and not (mono).
    AdditionalLabelsSetting labels(1);
    const wchar_t* const units[8] = {L"dB", L"%", L"Hz", L"ms", L"%", L"kHz", L"%", L"\u00B0"};
    for (int meter : {0, 1}) {
        ShowMeterSetting showMeter(meter);
        for (int channels : {1, 2}) {
            const WAVEFORMATEX format = floatFormat(44100, channels);
            params.SetWaveFormat(&format, 0);
            OpenPage page(1, params.privateInterface());
            ASSERT_TRUE(page.window());
            for (int k = 0; k < 8; ++k) {
                const int id = 1000 + k;
                const std::string name = "case fader " + std::to_string(id) + ", meter " +
                                         std::to_string(meter) + ", channels " + std::to_string(channels);
                HWND label = page.object()->valueLabel(id);
                ASSERT_TRUE(label) << name;
                EXPECT_EQ(GetDlgCtrlID(label), id + 1000) << name;
                EXPECT_TRUE(GetWindowLongPtrW(label, GWL_STYLE) & WS_VISIBLE) << name;
                if (id >= 1003) {
                    // Above the meter row's ids the label is the page's window of that id.
                    EXPECT_EQ(GetDlgItem(page.window(), id + 1000), label) << name;
                }
                const std::wstring shown = FaderText(page.object()->control(id), 0);
                ASSERT_FALSE(shown.empty()) << name;
                EXPECT_EQ(WindowText(label), shown + L" " + units[k]) << name;
            }
        }
    }
    params.SetWaveFormat(nullptr, 0);
}

TEST_F(AmbrotFlangerPageTest, InputDecidesOutputAndPhaseEnables) {
    AdditionalLabelsSetting labels(1);
    OpenPage page(1, params.privateInterface());
    expectOutputSwitchRules(page, kIdcOutput, kIdcPhase, [&](const OutputEnableCase& c) {
        EXPECT_EQ(WindowText(page.object()->valueLabel(kIdcOutput)), c.shownStereo ? L"stereo" : L"mono")
            << "case " << c.name;
    });
    // With a mono input the Output click turns the Phase fader on and off.
    expectOutputClicksToggle(page, kIdcOutput, kIdcPhase);
    EXPECT_TRUE(midi.messages.empty()) << "nothing is sent as MIDI";
}

TEST_F(AmbrotFlangerPageTest, TextsAndHelp) {
    HelpFolder folder(L"C:\\help\\", L"Software\\pernitode\\AmbrotLine");
    OpenPage page(1, params.privateInterface());
    HWND fx = page.object()->control(kIdcFxPhase), shape = page.object()->control(kIdcLfoShape);
    EXPECT_EQ(SendMessageW(shape, BRM_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(RowText(shape, 0), L"Triangle");
    EXPECT_EQ(RowText(shape, 1), L"Sine");
    EXPECT_EQ(ButtonText(fx, 0), L"normal");
    EXPECT_EQ(ButtonText(fx, 1), L"invert");
    EXPECT_EQ(ButtonText(page.object()->control(kIdcOutput), 0), L"mono");
    EXPECT_EQ(ButtonText(page.object()->control(kIdcOutput), 1), L"stereo");
    page.send(WM_COMMAND, MAKEWPARAM(IDM_HELP, 1), 0);
    ASSERT_EQ(g_help.size(), 1u);
    EXPECT_EQ(g_help[0].command, static_cast<UINT>(HELP_CONTEXT));
    EXPECT_EQ(g_help[0].data, 200u);
    EXPECT_EQ(g_help[0].path, L"C:\\help\\AmbrotLine.HLP");
}
