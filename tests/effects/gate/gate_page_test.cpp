// The noise gate's page: its children against the layout table, the Close fader held at or below
// Open (its upper limit following Open), MIDI changes reaching both thresholds, the meters and
// stage lights on the timer, the reset buttons, the inert Pre-Filter group and the help popups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gate_page.h"
#include "gate_params.h"
#include "help/help.h"
#include "page_test_support.h"

using namespace pagetest;

namespace {

// Shared record of help requests: the help test clears it before each request and then reads the
// path, command and data of the single record that request leaves.
std::vector<HelpRecord>& g_help = RecordedHelp();

using RecordingGateParams = RecordingEffect<GateParams, IGateParams, 2>;

// Each test gets its own message-box stub, help recorder, parameter object and MIDI recorder.
// SetUp hands the recorder to the parameters so that moves made through the page are captured, and
// TearDown detaches it again.
class GatePageTest : public ::testing::Test {
protected:
    void SetUp() override { params.SetMidiOut(&midi); }
    void TearDown() override { params.SetMidiOut(nullptr); }
    float open() {
        // Starting at -1 means a getter that writes nothing shows up as an impossible value, not
        // as a plausible 0.
        float v = -1;
        params.face()->GetOpen(&v);
        return v;
    }
    float close() {
        float v = -1;
        params.face()->GetClose(&v);
        return v;
    }
    // The parameter object's own text for Close, widened so it can be compared with the fader's
    // text.
    std::wstring closeText() {
        char b[kParamTextChars] = {};
        params.face()->FormatClose(b);
        return Widen(b);
    }
    // One block of constant input through the block adapter.
    void stream(float amplitude, int frames) {
        std::vector<float> in(frames, amplitude), out(frames);
        int n = frames, m = frames;
        // Both counts start at the block length; this is only called between PrepareDsp and
        // ReleaseDsp.
        ASSERT_EQ(params.Process(1, in.data(), &n, out.data(), &m), 0);
    }
    // Three things must stay in step: the Close fader's value, its upper limit, which always
    // equals the current Open, and its text, which matches the parameter's own formatting.
    void expectClose(const OpenPage& page, float value, const char* what) {
        HWND fader = page.control(kIdcClose);
        EXPECT_EQ(FaderValue(fader, 0), value) << what;
        EXPECT_EQ(FaderUpperLimit(fader, 0), open()) << what;
        EXPECT_EQ(FaderText(fader, 0), closeText()) << what;
    }

    OkMessageBoxes boxes;
    RecordedHelpRequests help;
    RecordingGateParams params;
    RecordingMidiOut midi;
};

bool ledOn(HWND led) {
    // Any nonzero state counts as lit.
    return SendMessageW(led, LDM_GETSTATE, 0, 0) != 0;
}

} // namespace

TEST_F(GatePageTest, ChildrenFollowTheLayoutTable) {
    OpenPage page(1, params.privateInterface());
    const EditorLayout& layout = kGatePageLayout;
    // Every child must match its row exactly: class, caption and all four edges of its rectangle.
    ASSERT_EQ(layout.rowCount, 19);
    for (int i = 0; i < layout.rowCount; ++i) {
        const ControlLayout& r = layout.rows[i];
        SCOPED_TRACE(r.id);
        HWND child = page.control(r.id);
        ASSERT_TRUE(child);
        EXPECT_EQ(ClassName(child), r.windowClass);
        EXPECT_EQ(WindowText(child), r.caption);
        const RECT rc = ChildRect(child);
        EXPECT_EQ(rc.left, r.left);
        EXPECT_EQ(rc.top, r.top);
        EXPECT_EQ(rc.right, r.right);
        EXPECT_EQ(rc.bottom, r.bottom);
    }
    // The set-up after the framework's: the Pre-Filter rows, the lights' colours, the scale marks.
    HWND type = page.control(kIdcFilterType);
    // The Pre-Filter type button row holds three entries.
    EXPECT_EQ(SendMessageW(type, BRM_GETCOUNT, 0, 0), 3);
    const struct {
        int id;
        int colour;
    } leds[] = {{kIdcAttackLight, LED_GREEN},
                {kIdcDecayLight, LED_YELLOW},
                {kIdcSustainLight, LED_GREEN},
                {kIdcReleaseLight, LED_RED}};
    // Attack and sustain lights are green, decay is yellow and release is red.
    for (const auto& l : leds)
        EXPECT_EQ(SendMessageW(page.control(l.id), LDM_GETCOLOR, 0, 0), l.colour) << l.id;
    // The time faders' marks at 1, 2, 5 of each decade but the default's (Attack 0.1 .. 1000 ms,
    // Decay 10 .. 1000 ms, Release 0.5 .. 5000 ms), to the bit.
    const float attack[] = {0.0f,       0.07525750f, 0.1747425f, 0.25f,      0.3252575f, 0.5f,
                            0.5752575f, 0.6747425f,  0.75f,      0.8252575f, 0.9247425f, 1.0f};
    // Decay runs 10 * 100^x ms, so 20 ms sits at log100(2) = 0.1505150, 50 ms at 0.3494850, 200 ms
    // at 0.6505150 and 500 ms at 0.8494850; 100 ms at 0.5 is the default and has no mark.
    const float decay[] = {0.0f, 0.1505150f, 0.3494850f, 0.6505150f, 0.8494850f, 1.0f};
    // Release runs 0.5 * 10000^x ms: 1 ms is at 0.0752575, 20 ms at 0.4005150, and the default 50
    // ms at 0.5 is left out.
    const float release[] = {0.0f,       0.07525750f, 0.1505150f, 0.25f,      0.3252575f, 0.4005150f,
                             0.5752575f, 0.6505150f,  0.75f,      0.8252575f, 0.9005150f, 1.0f};
    const struct {
        int id;
        const float* marks;
        int count;
    } faderMarks[] = {{kIdcAttack, attack, 12}, {kIdcDecay, decay, 6}, {kIdcRelease, release, 12}};
    // Attack 5 ms by default, the position of 5 on 0.1 * 10000^x.
    const FaderSetup* attackSetup = nullptr;
    // Find Attack's fader setup in the layout; the assert stops the test before a null dereference
    // if it is missing.
    for (int i = 0; i < kGatePageLayout.faderCount; ++i)
        if (kGatePageLayout.faders[i].id == kIdcAttack) attackSetup = &kGatePageLayout.faders[i];
    ASSERT_TRUE(attackSetup);
    // log10000(50) = 0.4247425, which is 5 ms on 0.1 * 10000^x.
    EXPECT_EQ(attackSetup->defaultValue, 0.4247425f);
    for (const auto& f : faderMarks) {
        HWND fader = page.control(f.id);
        ASSERT_EQ(SendMessageW(fader, FDM_GETMARKCOUNT, 0, 0), f.count) << f.id;
        // Marks come back as float bit patterns in the message result and are compared exactly.
        for (int i = 0; i < f.count; ++i)
            EXPECT_EQ(
                ZephBitsToFloat(static_cast<DWORD>(SendMessageW(fader, FDM_GETMARK, MAKEWPARAM(0, i), 0))),
                f.marks[i])
                << f.id << " mark " << i;
    }
}

TEST_F(GatePageTest, CloseStaysAtOrBelowOpenAndFollowsIt) {
    OpenPage page(1, params.privateInterface());
    ASSERT_EQ(open(), 0.25f);
    // The default program holds Open 0.25 and Close 1/6.
    expectClose(page, 1.0f / 6.0f, "opened");
    // Close dragged above Open stops at Open.
    page.notify(kIdcClose, FDN_VALUE0, static_cast<WPARAM>(ZephFloatToBits(0.9f)));
    EXPECT_EQ(close(), 0.25f);
    expectClose(page, 0.25f, "dragged up");
    // Open dragged up moves Close with it and raises its limit; the move is sent as controller 1.
    params.face()->SetClose(0.1f);
    // The 0.15 distance between the thresholds is carried along when Open moves: Open 0.6 gives
    // Close 0.45.
    const float distance = 0.25f - 0.1f;
    midi.messages.clear();
    page.notify(kIdcOpen, FDN_VALUE0, static_cast<WPARAM>(ZephFloatToBits(0.6f)));
    EXPECT_EQ(open(), 0.6f);
    EXPECT_EQ(close(), 0.6f - distance);
    expectClose(page, 0.6f - distance, "Open moved");
    EXPECT_EQ(FaderValue(page.control(kIdcOpen), 0), 0.6f);
    ASSERT_EQ(midi.messages.size(), 1u);
    // Control change on channel 1 (0xB0), controller 1 in the second byte, and 0.6 * 127 = 76.2
    // truncated to 76 in the third.
    EXPECT_EQ(midi.messages[0], 0xB0u | 1u << 8 | static_cast<uint32_t>(0.6f * 127) << 16);
    // Open typed below the distance (-59 dB) stops at it, Close at 0.
    page.notify(kIdcOpen, FDN_TEXT0, reinterpret_cast<WPARAM>(L"59"));
    EXPECT_EQ(open(), 0.6f - (0.6f - distance));
    EXPECT_EQ(close(), 0.0f);
    expectClose(page, 0.0f, "Open typed low");
    // As the MIDI input thread would: controller 1 moves Open, the page refreshes both faders.
    Pump();
    // The first pump settles the page before the gap is read; the second lets the page's refresh
    // after the controller change run before the faders are read. With a gap of 0.15, Open 0.9
    // puts Close at 0.75.
    const float gap = open() - close();
    ASSERT_EQ(params.face()->SetMidiController(1, 0.9f), S_OK);
    Pump();
    EXPECT_EQ(open(), 0.9f);
    EXPECT_EQ(close(), 0.9f - gap);
    EXPECT_EQ(FaderValue(page.control(kIdcOpen), 0), 0.9f);
    expectClose(page, 0.9f - gap, "MIDI");
}

TEST_F(GatePageTest, TimerShowsMetersAndStageLightsAndResetsClearOneSide) {
    OpenPage page(1, params.privateInterface());
    // Mono float at 44100 Hz, set on both sides before PrepareDsp, which must succeed before any
    // block is processed.
    WAVEFORMATEX mono{WAVE_FORMAT_IEEE_FLOAT, 1, 44100, 44100 * 4, 4, 32, 0};
    params.SetWaveFormat(&mono, 0);
    params.SetWaveFormat(&mono, 1);
    ASSERT_EQ(params.PrepareDsp(&mono, &mono), S_OK);
    params.face()->SetAttack(0.0f); // 4 frames
    Pump();
    page.send(WM_TIMER, kMeterTimerId, 0);
    // A tick before any audio leaves the attack light off.
    EXPECT_FALSE(ledOn(page.control(kIdcAttackLight)));
    stream(0.5f, 64); // opens and runs the whole attack inside the block
    page.send(WM_TIMER, kMeterTimerId, 0);
    // After the first block, attack and decay are lit while sustain and release are not, so both
    // stages passed within that block show at the tick.
    EXPECT_TRUE(ledOn(page.control(kIdcAttackLight)));
    EXPECT_TRUE(ledOn(page.control(kIdcDecayLight)));
    EXPECT_FALSE(ledOn(page.control(kIdcSustainLight)));
    EXPECT_FALSE(ledOn(page.control(kIdcReleaseLight)));
    auto peak = [&](int id) {
        return ZephBitsToFloat(static_cast<DWORD>(SendMessageW(page.control(id), VUM_GETPEAK, 0, 0)));
    };
    auto level = [&](int id, int ch) {
        return ZephBitsToFloat(static_cast<DWORD>(SendMessageW(page.control(id), VUM_GETLEVEL, ch, 0)));
    };
    // A constant 0.5 mono block reads 0.5 on both meter channels and on the input peak.
    EXPECT_EQ(level(kIdcInputMeter, 0), 0.5f);
    EXPECT_EQ(level(kIdcInputMeter, 1), 0.5f);
    EXPECT_EQ(peak(kIdcInputMeter), 0.5f);
    EXPECT_GT(peak(kIdcOutputMeter), 0.0f);
    // A block in decay only: the attack light goes out at the next tick.
    stream(0.5f, 64);
    page.send(WM_TIMER, kMeterTimerId, 0);
    EXPECT_FALSE(ledOn(page.control(kIdcAttackLight)));
    EXPECT_TRUE(ledOn(page.control(kIdcDecayLight)));

    float in = -1, out = -1;
    // The input reset clears only the input hold; the output hold stays above zero until its own
    // button is clicked.
    page.notify(kIdcInputReset, BTN_CLICKED, 0);
    params.face()->GetInputPeakHold(&in);
    params.face()->GetOutputPeakHold(&out);
    EXPECT_EQ(in, 0.0f);
    EXPECT_GT(out, 0.0f);
    page.notify(kIdcOutputReset, BTN_CLICKED, 0);
    params.face()->GetOutputPeakHold(&out);
    EXPECT_EQ(out, 0.0f);
    // Pairs with PrepareDsp above.
    params.ReleaseDsp();
}

TEST_F(GatePageTest, PreFilterChangesNothing) {
    OpenPage page(1, params.privateInterface());
    GateProgram before;
    params.face()->GetProgram(&before);
    midi.messages.clear();
    // Select type row 2, move Q and type a frequency; the program must stay byte-for-byte
    // unchanged and no MIDI may be sent.
    page.notify(kIdcFilterType, BRN_SELECT, 2);
    page.notify(kIdcFilterQ, FDN_VALUE0, static_cast<WPARAM>(ZephFloatToBits(0.9f)));
    page.notify(kIdcFilterFreq, FDN_TEXT0, reinterpret_cast<WPARAM>(L"1000"));
    GateProgram after;
    params.face()->GetProgram(&after);
    EXPECT_EQ(memcmp(&before, &after, sizeof before), 0);
    EXPECT_TRUE(midi.messages.empty());
    // The Pre-Filter controls stay at their starting state: selection 0 and both faders at 0.5.
    EXPECT_EQ(SendMessageW(page.control(kIdcFilterType), BRM_GETSELECTION, 0, 0), 0);
    EXPECT_EQ(FaderValue(page.control(kIdcFilterQ), 0), 0.5f);
    EXPECT_EQ(FaderValue(page.control(kIdcFilterFreq), 0), 0.5f);
}

TEST_F(GatePageTest, HelpOverAFaderOpensItsPopupAndElsewhereThePage) {
    HelpFolder folder(L"C:\\help\\");
    OpenPage page(1, params.privateInterface());
    const struct {
        int id;
        DWORD popup; // 0: none of its own
    } cases[] = {{kIdcOpen, 903}, {kIdcFilterQ, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        g_help.clear();
        page.help(c.id);
        ASSERT_EQ(g_help.size(), 1u);
        // The help file path is the folder given to HelpFolder joined with the file name.
        EXPECT_EQ(g_help[0].path, L"C:\\help\\ZephLine.HLP");
        if (c.popup) {
            EXPECT_EQ(g_help[0].command, static_cast<UINT>(HELP_WM_HELP));
            const auto* popups = reinterpret_cast<const DWORD*>(g_help[0].data);
            ASSERT_TRUE(popups);
            DWORD found = 0;
            // The popup table holds pairs of control id and topic and ends at a zero id; the loop
            // looks up the pair for this control.
            for (int i = 0; popups[2 * i]; ++i)
                if (popups[2 * i] == static_cast<DWORD>(c.id)) found = popups[2 * i + 1];
            EXPECT_EQ(found, c.popup);
        } else {
            // A control with no popup of its own falls back to the page's topic, 900, through
            // HELP_CONTEXT.
            EXPECT_EQ(g_help[0].command, static_cast<UINT>(HELP_CONTEXT));
            EXPECT_EQ(g_help[0].data, 900u);
        }
    }
}
