// The chorus's page: its size with and without the meter column, the enable rules of the Output
// switch and the Width fader for mono and stereo inputs, the Voices row and the switch texts, a
// row click and its controller (loopback), typed texts, and the notifications left to the
// framework.
#include <gtest/gtest.h>

#include "chorus_interface.h"
#include "chorus_page.h"
#include "chorus_params.h"
#include "page_test_support.h"
#include "wave_formats.h"

using namespace pagetest;

namespace {

class RecordingChorusParams : public RecordingParams<ChorusParams> {
public:
    RecordingChorusParams() : RecordingParams(3) {}
    IChorusParams* face() { return static_cast<IChorusParams*>(static_cast<void*>(privateInterface())); }
};

std::wstring RowText(HWND row, int index) {
    wchar_t text[64] = {};
    SendMessageW(row, BRM_GETTEXT, MAKEWPARAM(index, 63), reinterpret_cast<LPARAM>(text));
    return text;
}

std::wstring ButtonText(HWND button, int state) {
    wchar_t text[64] = {};
    SendMessageW(button, BTM_GETTEXT, MAKEWPARAM(state, 63), reinterpret_cast<LPARAM>(text));
    return text;
}

class ChorusPageTest : public ::testing::Test {
protected:
    void SetUp() override { params.SetMidiOut(&midi); }
    void TearDown() override {
        params.SetMidiOut(nullptr);
        params.SetWaveFormat(nullptr, 0);
    }
    void connectInput(int channels) {
        m_input = Pcm(44100, channels);
        params.SetWaveFormat(&m_input, 0);
        params.NotifyEditors(0);
        Pump();
    }
    IChorusParams* p() { return params.face(); }

    ShowMeterSetting meter{1};
    RecordingChorusParams params;
    RecordingMidiOut midi;
    WAVEFORMATEX m_input{};
};

} // namespace

TEST(ChorusPageInfo, SizeFollowsTheMeterRow) {
    RecordingChorusParams params;
    struct Case {
        const char* name;
        int showMeter;
        LONG cx;
    } cases[] = {{"meter on", 1, 512 + 62}, {"meter missing", -1, 512 + 62}, {"meter off", 0, 512}};
    for (const Case& c : cases) {
        ShowMeterSetting meter(c.showMeter);
        OpenPage page(1, params.privateInterface(), false);
        ASSERT_TRUE(page.page()) << "case " << c.name;
        PROPPAGEINFO info{};
        ASSERT_EQ(page.page()->GetPageInfo(&info), S_OK) << "case " << c.name;
        EXPECT_EQ(info.size.cx, c.cx) << "case " << c.name;
        EXPECT_EQ(info.size.cy, 284) << "case " << c.name;
        EXPECT_STREQ(info.pszTitle, L"ZephChorus") << "case " << c.name;
        EXPECT_EQ(info.dwHelpContext, 300u) << "case " << c.name;
        CoTaskMemFree(info.pszTitle);
        CoTaskMemFree(info.pszHelpFile);
    }
}

TEST_F(ChorusPageTest, InputDecidesOutputAndWidthEnables) {
    OpenPage page(1, params.privateInterface());
    HWND output = page.control(kIdcOutput), width = page.control(kIdcWidth);
    struct Case {
        const char* name;
        int inputChannels;
        BYTE outputSwitch;
        bool outputEnabled, shownStereo, widthEnabled;
    } cases[] = {
        {"stereo input, switch mono", 2, 0, false, true, true},
        {"stereo input, switch stereo", 2, 1, false, true, true},
        {"mono input, switch mono", 1, 0, true, false, false},
        {"mono input, switch stereo", 1, 1, true, true, true},
    };
    for (const Case& c : cases) {
        p()->SetOutput(c.outputSwitch);
        connectInput(c.inputChannels);
        EXPECT_EQ(IsWindowEnabled(output) != 0, c.outputEnabled) << "case " << c.name;
        EXPECT_EQ(ButtonState(output), c.shownStereo) << "case " << c.name;
        EXPECT_EQ(IsWindowEnabled(width) != 0, c.widthEnabled) << "case " << c.name;
    }
    // With a mono input the Output click turns the Width fader on and off.
    p()->SetOutput(0);
    connectInput(1);
    midi.messages.clear();
    page.notify(kIdcOutput, BTN_CLICKED, 0);
    EXPECT_TRUE(IsWindowEnabled(width));
    page.notify(kIdcOutput, BTN_CLICKED, 0);
    EXPECT_FALSE(IsWindowEnabled(width));
    const std::vector<uint32_t> sent = {0x7F07B0u, 0x0007B0u};
    EXPECT_EQ(midi.messages, sent) << "controller 7: stereo, mono";
    // A controller moves the switch and the enable on the next refresh.
    ASSERT_EQ(p()->SetMidiController(7, 1.0f), S_OK);
    Pump();
    EXPECT_TRUE(IsWindowEnabled(width));
}

TEST_F(ChorusPageTest, VoicesRowAndTexts) {
    OpenPage page(1, params.privateInterface());
    HWND voices = page.control(kIdcVoices);
    ASSERT_EQ(SendMessageW(voices, BRM_GETCOUNT, 0, 0), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(RowText(voices, i), std::to_wstring(i + 1));
    EXPECT_EQ(ButtonText(page.control(kIdcOutput), 0), L"mono");
    EXPECT_EQ(ButtonText(page.control(kIdcOutput), 1), L"stereo");
    EXPECT_EQ(SendMessageW(voices, BRM_GETSELECTION, 0, 0), 2) << "the default program's three voices";
    // The row "3" is Voices 2 and sends 79 on controller 6.
    p()->SetVoices(0);
    Pump();
    midi.messages.clear();
    page.notify(kIdcVoices, BRN_SELECT, 2);
    int v = 9;
    p()->GetVoices(&v);
    EXPECT_EQ(v, 2);
    EXPECT_EQ(SendMessageW(voices, BRM_GETSELECTION, 0, 0), 2);
    EXPECT_EQ(midi.messages, std::vector<uint32_t>{0x4F06B0u});
    // Loading "Soft Git" (stored Voices 4) shows four voices.
    ASSERT_EQ(params.LoadFactoryProgram(2), S_OK);
    params.NotifyEditors(0);
    Pump();
    EXPECT_EQ(SendMessageW(voices, BRM_GETSELECTION, 0, 0), 3);
}

TEST_F(ChorusPageTest, TypedTextsAndTheSecondChannel) {
    OpenPage page(1, params.privateInterface());
    HWND delay = page.control(kIdcDelay);
    page.notify(kIdcDelay, FDN_TEXT0, reinterpret_cast<WPARAM>(L"150"));
    float v = 0;
    p()->GetDelay(&v);
    EXPECT_FLOAT_EQ(v, 14.0f / 19.0f);
    EXPECT_EQ(FaderText(delay, 0), L"150.0");
    page.notify(kIdcDelay, FDN_TEXT0, reinterpret_cast<WPARAM>(L"long"));
    p()->GetDelay(&v);
    EXPECT_FLOAT_EQ(v, 14.0f / 19.0f);
    // Channel 1 proposals are the framework's: the parameter stays.
    page.notify(kIdcSpeed, FDN_VALUE1, 0);
    float speed = 0;
    p()->GetSpeed(&speed);
    EXPECT_FLOAT_EQ(speed, 0.33333334f);
}
