// The phaser's page: the texts of its rows and of the
// Output button, the enable rules of the Output button and the Phase fader with mono and stereo
// inputs, and the controllers its controls send.
#include <gtest/gtest.h>

#include <string>

#include "page_test_support.h"
#include "phaser_interface.h"
#include "phaser_page.h"
#include "phaser_params.h"
#include "wave_formats.h"

using namespace pagetest;

namespace {

using RecordingPhaserParams = RecordingEffect<PhaserParams, IPhaserParams, 1>;

// Members the tests use, such as params, midi, connectInput and p(), come from the EffectPageTest
// base; this fixture adds only boxes.
class PhaserPageTest : public EffectPageTest<RecordingPhaserParams> {
protected:
    // As a member it is built before each test body opens a page and lives until the fixture is
    // torn down.
    OkMessageBoxes boxes;
};

} // namespace

TEST_F(PhaserPageTest, RowAndButtonTexts) {
    OpenPage page(1, params.privateInterface());
    HWND stages = page.control(kIdcStages), shape = page.control(kIdcShape);
    // Row i carries the text i + 1, so the selected row index is the stored stages value: factory
    // program 0 stores 3 and shows the row "4".
    ASSERT_EQ(SendMessageW(stages, BRM_GETCOUNT, 0, 0), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(RowText(stages, i), std::to_wstring(i + 1)) << "case stage row " << i;
    ASSERT_EQ(SendMessageW(shape, BRM_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(RowText(shape, 0), L"Saw");
    EXPECT_EQ(RowText(shape, 1), L"Triangle");
    EXPECT_EQ(RowText(shape, 2), L"Sine");
    EXPECT_EQ(ButtonText(page.control(kIdcOutput), 0), L"mono");
    EXPECT_EQ(ButtonText(page.control(kIdcOutput), 1), L"stereo");
    // Factory program 0: four stages, the triangle, 90 degrees.
    EXPECT_EQ(SendMessageW(stages, BRM_GETSELECTION, 0, 0), 3);
    EXPECT_EQ(SendMessageW(shape, BRM_GETSELECTION, 0, 0), 1);
    // The Phase text is the stored 0.5 times 180.
    EXPECT_EQ(FaderText(page.control(kIdcPhase), 0), L"90.0");
}

TEST_F(PhaserPageTest, OutputAndPhaseFollowTheInputAndTheSwitch) {
    OpenPage page(1, params.privateInterface());
    expectOutputSwitchRules(page, kIdcOutput, kIdcPhase);
}

TEST_F(PhaserPageTest, ControlsSendTheirControllers) {
    OpenPage page(1, params.privateInterface());
    // With one input channel the Output switch alone decides the Phase fader; the cases expect it
    // enabled only while Output is on.
    connectInput(1);
    struct Case {
        const char* name;
        int id;
        UINT message;
        WPARAM wParam;
        uint32_t sent; // 0xB0 | controller << 8 | data << 16
        // Checked after every case, so each row also sees the state the rows before it left
        // behind.
        bool phaseEnabled;
    } cases[] = {
        {"Output click on", kIdcOutput, BTN_CLICKED, 0, 0x7F09B0u, true},
        {"Output click off", kIdcOutput, BTN_CLICKED, 0, 0x0009B0u, false},
        {"Stages row 8", kIdcStages, BRN_SELECT, 7, 0x7704B0u, false},
        {"Shape row sine", kIdcShape, BRN_SELECT, 2, 0x690AB0u, false},
        // 0.5 x 127 = 63.5: the unchanged Phase, sent again.
        {"abc into Phase", kIdcPhase, FDN_TEXT0, reinterpret_cast<WPARAM>(L"abc"), 0x3F08B0u, false},
        // 25 % of Mix: 0.25 x 127 = 31.75.
        {"25 into Mix", kIdcMix, FDN_TEXT0, reinterpret_cast<WPARAM>(L"25"), 0x1F01B0u, false},
    };
    // Order matters: the first Output click turns factory program 0's mono Output on, the second
    // turns it off, so Phase stays disabled for the later rows. Stages row 7 sends 0x77 = 119 and
    // Shape row 2 sends 0x69 = 105.
    for (const Case& c : cases) {
        // Cleared per case so exactly the one message from this notification is counted.
        midi.messages.clear();
        page.notify(c.id, c.message, c.wParam);
        ASSERT_EQ(midi.messages.size(), 1u) << "case " << c.name;
        EXPECT_EQ(midi.messages[0], c.sent) << "case " << c.name;
        EXPECT_EQ(IsWindowEnabled(page.control(kIdcPhase)) != FALSE, c.phaseEnabled) << "case " << c.name;
    }
    float phase = 0;
    p()->GetPhase(&phase);
    // The Phase case sent 63, yet the stored 0.5 must still be there.
    EXPECT_EQ(phase, 0.5f) << "the text without a number left the Phase";
    EXPECT_EQ(FaderText(page.control(kIdcMix), 0), L"25.0");
    EXPECT_EQ(SendMessageW(page.control(kIdcStages), BRM_GETSELECTION, 0, 0), 7);
}
