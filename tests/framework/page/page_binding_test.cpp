// The binding table on the test effect's pages: each kind of row takes what its control proposes
// (setter or parser, the MIDI send when the group has one, the refresh), leaves what it does not
// take, and the Output switch row leads the faders that follow it.
#include <gtest/gtest.h>

#include "message_box.h"
#include "page_test_support.h"
#include "test_page.h"

using namespace pagetest;

namespace {

// Message box handler for these tests: it shows nothing and answers IDOK, so a page that raises a
// box goes on at once.
int RecordBox(HWND, const wchar_t*, const wchar_t*, UINT) {
    return IDOK;
}

// Fader notifications carry a float in wParam as its bit pattern; this packs one.
WPARAM Bits(float value) {
    return static_cast<WPARAM>(ZephFloatToBits(value));
}

// The TestView statics, sends and trim, outlive a single test, so they are reset before each test.
// TearDown removes the handler again.
class PageBindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxHandler(RecordBox);
        TestView::sends.clear();
        TestView::trim = 0.0f;
    }
    void TearDown() override { SetMessageBoxHandler(nullptr); }
    RecordingTestEffect params;
};

// What the program and the trim hold after a notification.
struct Values {
    float level0, level1, trim;
    int output, mode, invert0, invert1;
};

// Reads every value through the view. The switch values come back as BYTEs and are widened to int
// to compare with Values.
Values Read(TestView view) {
    Values v{};
    view.GetLevel(&v.level0, 0);
    view.GetLevel(&v.level1, 1);
    view.GetTrim(&v.trim);
    BYTE b = 0;
    view.GetOutput(&b);
    v.output = b;
    view.GetMode(&v.mode);
    view.GetInvert(&b, 0);
    v.invert0 = b;
    view.GetInvert(&b, 1);
    v.invert1 = b;
    return v;
}

} // namespace

TEST_F(PageBindingTest, RowsTakeWhatTheirControlProposes) {
    static const wchar_t kTyped[] = L"0.75";
    static const wchar_t kTypedTrim[] = L"2.5";
    // Each case sends one notification and checks all seven values, so a row that writes more than
    // its own parameter also fails. A plate step is 0.5: up when wParam is 1, down when it is 0.
    // Page 2's one-channel fader writes level 1 from FDN_VALUE0 and ignores FDN_VALUE1. A
    // BRN_SELECT on the output switch changes nothing.
    struct Case {
        const char* name;
        int page;
        int id;
        UINT message;
        WPARAM wParam;
        Values expected;  // from level 0.1, 0.2, trim 0, output 0, mode 0, inverts 0
        const char* send; // the one MIDI send, or null for none
    } cases[] = {
        // clang-format off
        {"stereo fader, channel 1 value", 1, kIdcLevel, FDN_VALUE1, Bits(0.25f), {0.1f, 0.25f, 0, 0, 0, 0, 0}, "Level 1"},
        {"stereo fader, channel 0 text", 1, kIdcLevel, FDN_TEXT0, reinterpret_cast<WPARAM>(kTyped), {0.75f, 0.2f, 0, 0, 0, 0, 0}, "Level 0"},
        {"output switch click", 1, kIdcOutput, BTN_CLICKED, 0, {0.1f, 0.2f, 0, 1, 0, 0, 0}, "Output"},
        {"row select, no MIDI", 1, kIdcMode, BRN_SELECT, 2, {0.1f, 0.2f, 0, 0, 2, 0, 0}, nullptr},
        {"plate step up, no MIDI", 1, kIdcTrim, PLN_STEP, 1, {0.1f, 0.2f, 0.5f, 0, 0, 0, 0}, nullptr},
        {"plate step down", 1, kIdcTrim, PLN_STEP, 0, {0.1f, 0.2f, -0.5f, 0, 0, 0, 0}, nullptr},
        {"plate text", 1, kIdcTrim, PLN_TEXT, reinterpret_cast<WPARAM>(kTypedTrim), {0.1f, 0.2f, 2.5f, 0, 0, 0, 0}, nullptr},
        {"one-channel fader shows parameter channel 1", 2, kIdcRight, FDN_VALUE0, Bits(0.4f), {0.1f, 0.4f, 0, 0, 0, 0, 0}, "Level 1"},
        {"one-channel fader takes no second channel", 2, kIdcRight, FDN_VALUE1, Bits(0.4f), {0.1f, 0.2f, 0, 0, 0, 0, 0}, nullptr},
        {"channel switch click", 2, kIdcInvertR, BTN_CLICKED, 0, {0.1f, 0.2f, 0, 0, 0, 0, 1}, "Invert 1"},
        {"single group on a fader", 2, kIdcTrimFader, FDN_VALUE0, Bits(0.3f), {0.1f, 0.2f, 0.3f, 0, 0, 0, 0}, nullptr},
        {"a row takes no other kind", 1, kIdcOutput, BRN_SELECT, 1, {0.1f, 0.2f, 0, 0, 0, 0, 0}, nullptr},
        // clang-format on
    };
    for (const Case& c : cases) {
        ShowMeterSetting meter(0);
        TestView view = params.view();
        // Every case starts from the same state: a zeroed program, levels 0.1 and 0.2, and trim 0.
        // Trim is a TestView static, so it is reset directly.
        uint32_t start[4] = {0, 0, 0, 0};
        params.SetProgram(start);
        view.SetLevel(0.1f, 0);
        view.SetLevel(0.2f, 1);
        TestView::trim = 0.0f;
        OpenPage page(c.page, params.privateInterface());
        // Cleared after the page has opened, so only sends caused by the notification are counted.
        TestView::sends.clear();
        page.notify(c.id, c.message, c.wParam);

        const Values v = Read(view);
        EXPECT_FLOAT_EQ(v.level0, c.expected.level0) << "case " << c.name;
        EXPECT_FLOAT_EQ(v.level1, c.expected.level1) << "case " << c.name;
        EXPECT_FLOAT_EQ(v.trim, c.expected.trim) << "case " << c.name;
        EXPECT_EQ(v.output, c.expected.output) << "case " << c.name;
        EXPECT_EQ(v.mode, c.expected.mode) << "case " << c.name;
        EXPECT_EQ(v.invert0, c.expected.invert0) << "case " << c.name;
        EXPECT_EQ(v.invert1, c.expected.invert1) << "case " << c.name;
        // A row with a MIDI send must send exactly once, under the name given.
        if (c.send) {
            ASSERT_EQ(TestView::sends.size(), 1u) << "case " << c.name;
            EXPECT_EQ(TestView::sends[0], c.send) << "case " << c.name;
        } else {
            EXPECT_TRUE(TestView::sends.empty()) << "case " << c.name;
        }
        // The control shows what the parameter took.
        if (c.page == 2 && c.id == kIdcRight) {
            EXPECT_FLOAT_EQ(FaderValue(page.control(kIdcRight), 0), v.level1);
        }
        // On page 1's stereo fader, channel 1 must show level 1 after either level case.
        if (c.id == kIdcLevel) {
            EXPECT_FLOAT_EQ(FaderValue(page.control(kIdcLevel), 1), v.level1);
        }
        if (c.id == kIdcMode) {
            EXPECT_EQ(SendMessageW(page.control(kIdcMode), BRM_GETSELECTION, 0, 0), v.mode);
        }
        if (c.id == kIdcInvertR) {
            EXPECT_EQ(ButtonState(page.control(kIdcInvertR)), v.invert1 != 0);
        }
    }
}

// With a stereo input the switch shows on and is disabled, even though the output parameter is 0.
// The level fader is in stereo mode exactly when the switch shows on.
TEST_F(PageBindingTest, FadersFollowTheOutputSwitchAndAStereoInputDisablesIt) {
    struct Case {
        const char* name;
        int inputChannels; // 0: no input connected
        int outputSwitch;
        bool stereo;
        bool enabled;
    } cases[] = {
        {"no input, switch off", 0, 0, false, true},
        {"no input, switch on", 0, 1, true, true},
        {"mono input, switch off", 1, 0, false, true},
        {"stereo input, switch off", 2, 0, true, false},
    };
    for (const Case& c : cases) {
        ShowMeterSetting meter(0);
        // A 16-bit PCM format with the case's channel count. The block is 2 bytes per channel, so
        // stereo gives 4 bytes and 176400 bytes per second. With no channels, nullptr is passed
        // instead.
        WAVEFORMATEX input{};
        input.wFormatTag = WAVE_FORMAT_PCM;
        input.nChannels = static_cast<WORD>(c.inputChannels);
        input.nSamplesPerSec = 44100;
        input.wBitsPerSample = 16;
        input.nBlockAlign = static_cast<WORD>(2 * c.inputChannels);
        input.nAvgBytesPerSec = input.nSamplesPerSec * input.nBlockAlign;
        params.SetWaveFormat(c.inputChannels ? &input : nullptr, 0);
        params.view().SetOutput(static_cast<BYTE>(c.outputSwitch));
        OpenPage page(1, params.privateInterface());
        HWND output = page.control(kIdcOutput);
        EXPECT_EQ(ButtonState(output), c.stereo) << "case " << c.name;
        EXPECT_EQ(IsWindowEnabled(output) != FALSE, c.enabled) << "case " << c.name;
        EXPECT_EQ(FaderMode(page.control(kIdcLevel)), c.stereo ? FDMODE_STEREO : FDMODE_MONO)
            << "case " << c.name;
        // Only an enabled switch gets a click; the click must flip both the switch and the fader
        // mode.
        if (c.enabled) {
            // A click flips the switch and the faders follow.
            page.notify(kIdcOutput, BTN_CLICKED, 0);
            EXPECT_EQ(ButtonState(output), !c.stereo) << "case " << c.name;
            EXPECT_EQ(FaderMode(page.control(kIdcLevel)), c.stereo ? FDMODE_MONO : FDMODE_STEREO)
                << "case " << c.name;
        }
        // Clears the input format so the next case starts with no input connected.
        params.SetWaveFormat(nullptr, 0);
    }
}

TEST_F(PageBindingTest, OtherPagesControlsRefreshTheRowsThatFollowThem) {
    ShowMeterSetting meter(0);
    params.view().SetLevel(0.2f, 1);
    OpenPage one(1, params.privateInterface());
    OpenPage two(2, params.privateInterface());
    // Page 2's right fader moves the level; page 1 learns of it through the parameter object.
    two.notify(kIdcRight, FDN_VALUE0, Bits(0.6f));
    // Page 1 has not been told of the change yet, so it still shows 0.2.
    EXPECT_FLOAT_EQ(FaderValue(one.control(kIdcLevel), 1), 0.2f) << "page 1 has not been told yet";
    // A WM_COMMAND carrying the id of page 2's control makes page 1 refresh the rows that follow
    // it, so the level fader now shows 0.6.
    one.send(WM_COMMAND, MAKEWPARAM(kIdcRight, 0), 0);
    EXPECT_FLOAT_EQ(FaderValue(one.control(kIdcLevel), 1), 0.6f);
    // The trim plate follows page 2's trim fader the same way.
    two.notify(kIdcTrimFader, FDN_VALUE0, Bits(0.7f));
    one.send(WM_COMMAND, MAKEWPARAM(kIdcTrimFader, 0), 0);
    wchar_t text[16] = {};
    // The high word of wParam gives the buffer 15 characters, leaving the last of the 16 for the
    // terminator.
    SendMessageW(one.control(kIdcTrim), PLM_GETTEXT, MAKEWPARAM(0, 15), reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, L"0.7");
}
