// The flanger's page: the enable rules of the Output
// switch and the Phase fader for mono and stereo inputs, the switches' and the row's texts, clicks
// and their controllers (loopback), typed texts, and the notifications the page leaves to the
// framework.
#include <gtest/gtest.h>

#include "flanger_interface.h"
#include "flanger_page.h"
#include "flanger_params.h"
#include "page_test_support.h"
#include "wave_formats.h"

using namespace pagetest;

namespace {

using RecordingFlangerParams = RecordingEffect<FlangerParams, IFlangerParams, 3>;

class FlangerPageTest : public EffectPageTest<RecordingFlangerParams> {};

} // namespace

TEST_F(FlangerPageTest, InputDecidesOutputAndPhaseEnables) {
    OpenPage page(1, params.privateInterface());
    expectOutputSwitchRules(page, kIdcOutput, kIdcPhase);
    // With a mono input the Output click turns the Phase fader on and off.
    expectOutputClicksToggle(page, kIdcOutput, kIdcPhase);
    // A controller moves the switch and the enable on the next refresh.
    ASSERT_EQ(p()->SetMidiController(6, 1.0f), S_OK);
    Pump();
    EXPECT_TRUE(IsWindowEnabled(page.control(kIdcPhase)));
}

TEST_F(FlangerPageTest, SwitchTextsClicksAndControllers) {
    OpenPage page(1, params.privateInterface());
    HWND fx = page.control(kIdcFxPhase), shape = page.control(kIdcLfoShape);
    EXPECT_EQ(SendMessageW(shape, BRM_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(RowText(shape, 0), L"Triangle");
    EXPECT_EQ(RowText(shape, 1), L"Sine");
    EXPECT_EQ(ButtonText(fx, 0), L"normal");
    EXPECT_EQ(ButtonText(fx, 1), L"invert");
    EXPECT_EQ(ButtonText(page.control(kIdcOutput), 0), L"mono");
    EXPECT_EQ(ButtonText(page.control(kIdcOutput), 1), L"stereo");
    midi.messages.clear();
    page.notify(kIdcFxPhase, BTN_CLICKED, 0);
    EXPECT_TRUE(ButtonState(fx));
    page.notify(kIdcFxPhase, BTN_CLICKED, 0);
    EXPECT_FALSE(ButtonState(fx));
    page.notify(kIdcLfoShape, BRN_SELECT, 1);
    int s = 0;
    p()->GetLfoShape(&s);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(SendMessageW(shape, BRM_GETSELECTION, 0, 0), 1);
    // Fx-Phase on (controller 7, 127), off (0); Sine (controller 8, 95).
    const std::vector<uint32_t> expected = {0x7F07B0u, 0x0007B0u, 0x5F08B0u};
    EXPECT_EQ(midi.messages, expected);
    BYTE output = 9;
    p()->GetOutput(&output);
    EXPECT_EQ(output, 0) << "the Fx-Phase clicks leave the Output byte";
}

TEST_F(FlangerPageTest, TypedTextsAndTheSecondChannel) {
    OpenPage page(1, params.privateInterface());
    HWND speed = page.control(kIdcSpeed);
    // A number goes through the parser; a text that is no number leaves the value and refreshes.
    page.notify(kIdcSpeed, FDN_TEXT0, reinterpret_cast<WPARAM>(L"2"));
    float v = 0;
    p()->GetSpeed(&v);
    EXPECT_FLOAT_EQ(v, 1.0f) << "0.25 * 8^x = 2 Hz at x = 1";
    EXPECT_EQ(FaderText(speed, 0), L"2.00");
    page.notify(kIdcSpeed, FDN_TEXT0, reinterpret_cast<WPARAM>(L"fast"));
    p()->GetSpeed(&v);
    EXPECT_FLOAT_EQ(v, 1.0f);
    EXPECT_EQ(FaderText(speed, 0), L"2.00");
    // Channel 1 proposals are the framework's: the parameter stays.
    page.notify(kIdcDelay, FDN_VALUE1, 0);
    float delay = 0;
    p()->GetDelay(&delay);
    EXPECT_FLOAT_EQ(delay, 0.2f);
}
