// The chorus's page: the enable rules of the Output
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

using RecordingChorusParams = RecordingEffect<ChorusParams, IChorusParams, 3>;

class ChorusPageTest : public EffectPageTest<RecordingChorusParams> {};

} // namespace

TEST_F(ChorusPageTest, InputDecidesOutputAndWidthEnables) {
    OpenPage page(1, params.privateInterface());
    expectOutputSwitchRules(page, kIdcOutput, kIdcWidth);
    // With a mono input the Output click turns the Width fader on and off.
    const std::vector<uint32_t> sent = {0x7F07B0u, 0x0007B0u};
    EXPECT_EQ(expectOutputClicksToggle(page, kIdcOutput, kIdcWidth), sent) << "controller 7: stereo, mono";
    // A controller moves the switch and the enable on the next refresh.
    ASSERT_EQ(p()->SetMidiController(7, 1.0f), S_OK);
    Pump();
    EXPECT_TRUE(IsWindowEnabled(page.control(kIdcWidth)));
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
