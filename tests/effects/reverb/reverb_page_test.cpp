// The reverb's page: each control's notification through the binding table to its parameter,
// its MIDI send and its refresh; the Output button against the input format.
#include <gtest/gtest.h>

#include <functional>

#include "page_test_support.h"
#include "reverb_interface.h"
#include "reverb_page.h"
#include "reverb_params.h"
#include "wave_formats.h"

using namespace pagetest;

namespace {

using RecordingReverbParams = RecordingEffect<ReverbParams, IReverbParams, 0>;

// Short MIDI message on channel 1: status 0xB0, controller in the second byte, value in the third.
// ControlChange(3, 49) is 0x003103B0.
uint32_t ControlChange(int controller, int value) {
    return 0xB0u | (static_cast<uint32_t>(controller) << 8) | (static_cast<uint32_t>(value) << 16);
}

// Each test gets its own recording parameters, page support and message-box member.
class ReverbPageTest : public EffectPageTest<RecordingReverbParams> {
protected:
    OkMessageBoxes boxes;
};

} // namespace

TEST_F(ReverbPageTest, HandlersSetSendAndRefresh) {
    // Pump lets the page finish filling its controls before the first notification.
    OpenPage page(1, params.privateInterface());
    Pump();
    struct Case {
        const char* name;
        int inputChannels; // 0: no input connected
        int id;
        UINT message;
        WPARAM wParam;
        std::vector<uint32_t> sent;
        std::function<void(IReverbParams*, OpenPage&)> check;
    } cases[] = {
        {"typed 2000 ms",
         0,
         kIdcTime,
         FDN_TEXT0,
         reinterpret_cast<WPARAM>(L"2000"),
         {ControlChange(3, static_cast<int>(1900.0f / 4900.0f * 127))},
         [](IReverbParams* r, OpenPage& pg) {
             // Typing 2000 ms stores (2000 - 100) / 4900 and sends trunc(0.3878 * 127) = 49 on
             // controller 3.
             float time = 0;
             r->GetTime(&time);
             EXPECT_FLOAT_EQ(time, 1900.0f / 4900.0f);
             EXPECT_EQ(FaderText(pg.control(kIdcTime), 0), L"2000");
         }},
        {"typed abc",
         0,
         kIdcTime,
         FDN_TEXT0,
         reinterpret_cast<WPARAM>(L"abc"),
         {ControlChange(3, static_cast<int>(1900.0f / 4900.0f * 127))},
         [](IReverbParams* r, OpenPage& pg) {
             float time = 0;
             r->GetTime(&time);
             // This case follows "typed 2000 ms" and depends on that order. Unparsable text leaves
             // 2000 ms in place, yet the expected send is still the same controller 3 message.
             EXPECT_FLOAT_EQ(time, 1900.0f / 4900.0f) << "no number changes nothing";
             EXPECT_FLOAT_EQ(FaderValue(pg.control(kIdcTime), 0), time);
             EXPECT_EQ(FaderText(pg.control(kIdcTime), 0), L"2000");
         }},
        {"row 4",
         0,
         kIdcType,
         BRN_SELECT,
         4,
         {ControlChange(2, 95)},
         [](IReverbParams* r, OpenPage& pg) {
             int type = 0;
             r->GetType(&type);
             EXPECT_EQ(type, 4) << "Hall 1";
             EXPECT_EQ(SendMessageW(pg.control(kIdcType), BRM_GETSELECTION, 0, 0), 4);
         }},
        {"damp dragged",
         0,
         kIdcDamp,
         FDN_VALUE0,
         0,
         {ControlChange(6, 0)},
         [](IReverbParams* r, OpenPage& pg) { EXPECT_EQ(FaderText(pg.control(kIdcDamp), 0), L"0.0"); }},
        {"output, mono input",
         1,
         kIdcOutput,
         BTN_CLICKED,
         0,
         {ControlChange(7, 127)},
         [](IReverbParams* r, OpenPage& pg) {
             BYTE output = 0;
             r->GetOutput(&output);
             // A mono input enables the button and lets a click turn the output on.
             EXPECT_EQ(output, 1);
             EXPECT_TRUE(IsWindowEnabled(pg.control(kIdcOutput)));
             EXPECT_TRUE(ButtonState(pg.control(kIdcOutput)));
         }},
        {"output off, stereo input",
         2,
         kIdcOutput,
         BTN_CLICKED,
         0,
         {ControlChange(7, 0)},
         [](IReverbParams* r, OpenPage& pg) {
             BYTE output = 1;
             r->GetOutput(&output);
             EXPECT_EQ(output, 0);
             EXPECT_FALSE(IsWindowEnabled(pg.control(kIdcOutput)));
             // A stereo input disables the button and shows it checked even though the parameter
             // reads 0.
             EXPECT_TRUE(ButtonState(pg.control(kIdcOutput))) << "a stereo input shows stereo";
         }},
    };
    for (const Case& c : cases) {
        // Cases with a nonzero channel count connect that input before notifying; earlier cases
        // leave whatever input was connected last.
        if (c.inputChannels) connectInput(Pcm(44100, c.inputChannels));
        midi.messages.clear();
        // Each notification should produce exactly the expected sends, in order, and then pass its
        // case's check on the parameters and controls.
        page.notify(c.id, c.message, c.wParam);
        EXPECT_EQ(midi.messages, c.sent) << "case " << c.name;
        c.check(p(), page);
    }
    // The second fader channel is not the reverb's: it changes nothing and sends nothing.
    midi.messages.clear();
    float gain = 0;
    p()->GetGain(&gain);
    // Channel 1 of the gain fader, which the binding table does not map.
    page.notify(kIdcGain, FDN_VALUE1, 0);
    float after = 1;
    p()->GetGain(&after);
    EXPECT_EQ(after, gain);
    EXPECT_TRUE(midi.messages.empty());
}

TEST_F(ReverbPageTest, OutsideChangesReachTheControls) {
    OpenPage page(1, params.privateInterface());
    Pump();
    // The default time 0.18367347 is 900/4900, that is 1000 ms, and the default type is row 3.
    EXPECT_FLOAT_EQ(FaderValue(page.control(kIdcTime), 0), 0.18367347f);
    EXPECT_EQ(FaderText(page.control(kIdcTime), 0), L"1000");
    EXPECT_EQ(SendMessageW(page.control(kIdcType), BRM_GETSELECTION, 0, 0), 3);
    // Controller 2 at 0 selects type 0; controller 3 at 1 gives 100 + 4900 = 5000 ms. The page
    // only sees these after Pump.
    ASSERT_EQ(p()->SetMidiController(2, 0.0f), S_OK);
    ASSERT_EQ(p()->SetMidiController(3, 1.0f), S_OK);
    Pump();
    EXPECT_EQ(SendMessageW(page.control(kIdcType), BRM_GETSELECTION, 0, 0), 0);
    EXPECT_EQ(FaderText(page.control(kIdcTime), 0), L"5000");
    EXPECT_TRUE(midi.messages.empty()) << "an incoming change is not sent out again";
}
