// The distortion's page: the children against the layout table,
// fader moves and typed values stored through their groups and sent, outside changes reaching the
// faders, the meter timer showing the own meters, the "Reset" buttons under the meters clearing
// their peak holds, and the settings dialog without a meter group.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ctrl_test_support.h"
#include "distortion_page.h"
#include "distortion_params.h"
#include "page_test_support.h"
#include "wave_formats.h"

using namespace pagetest;

namespace {

using RecordingDistortionParams = RecordingEffect<DistortionParams, IDistortionParams, 1>;

using P = IDistortionParams;
using Fader = FaderGroup<P>;
// One row per fader in the order of the parameter groups: control id, name, getter, formatter, and
// an index from 0 to 6 that matches the controller number (controller 3 moves the Asymmetry
// fader).
const Fader kFaders[] = {
    {kIdcGain, "Gain", &P::GetGain, &P::FormatGain, 0},
    {kIdcDistortion, "Distortion", &P::GetDistortion, &P::FormatDistortion, 1},
    {kIdcZero, "Zero", &P::GetZero, &P::FormatZero, 2},
    {kIdcAsymmetry, "Asymmetry", &P::GetAsymmetry, &P::FormatAsymmetry, 3},
    {kIdcClipback, "Clipback", &P::GetClipback, &P::FormatClipback, 4},
    {kIdcSoftclip, "Softclip", &P::GetSoftclip, &P::FormatSoftclip, 5},
    {kIdcVolume, "Volume", &P::GetVolume, &P::FormatVolume, 6},
};

class DistortionPageTest : public EffectPageTest<RecordingDistortionParams> {
protected:
    OkMessageBoxes boxes;
    // Blocks through the parameter object as the filter streams them: the left channel peaks at
    // `left`, the right at `right`.
    void block(float left, float right) {
        // Interleaved stereo, 64 frames: index 20 is frame 10 left, and index 41 is frame 20
        // right.
        std::vector<float> in(2 * 64, 0.0f), out(in.size());
        in[20] = left;
        // Stored negative, yet the tests expect the meters to read 0.25, so the meters show
        // magnitudes.
        in[41] = -right;
        // Frames offered and output room, both 64; Process is expected to return 0.
        int n = 64, room = 64;
        EXPECT_EQ(params.Process(1, in.data(), &n, out.data(), &room), 0);
    }
};

} // namespace

TEST_F(DistortionPageTest, ChildrenFollowTheLayoutTable) {
    OpenPage page(1, params.privateInterface());
    struct Row {
        int id;
        const wchar_t* cls;
        const wchar_t* caption;
        RECT rect;
    } rows[] = {
        {1000, L"zephctrl_VUMETER", L"", {37, 25, 93, 232}},
        {1001, L"zephctrl_BUTTON", L"", {37, 232, 93, 256}},
        {1002, L"zephctrl_FADER", L"", {101, 28, 158, 253}},
        {1003, L"zephctrl_FADER", L"Distortion", {169, 28, 226, 253}},
        {1004, L"zephctrl_FADER", L"Zero", {229, 28, 286, 253}},
        {1005, L"zephctrl_FADER", L"Asymetry", {289, 28, 346, 253}},
        {1006, L"zephctrl_FADER", L"Clipback", {349, 28, 406, 253}},
        {1007, L"zephctrl_FADER", L"Softclip", {409, 28, 466, 253}},
        {1008, L"zephctrl_FADER", L"", {477, 28, 534, 253}},
        {1009, L"zephctrl_VUMETER", L"", {543, 25, 599, 232}},
        {1010, L"zephctrl_BUTTON", L"", {543, 232, 599, 256}},
    };
    // Counts every direct child, not only those in the table, so an extra control would fail the
    // count of 11.
    int children = 0;
    for (HWND child = GetWindow(page.window(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        ++children;
    EXPECT_EQ(children, 11) << "no framework meter row";
    for (const Row& r : rows) {
        HWND child = page.control(r.id);
        ASSERT_TRUE(child) << "case " << r.id;
        EXPECT_EQ(ClassName(child), r.cls) << "case " << r.id;
        EXPECT_EQ(WindowText(child), r.caption) << "case " << r.id;
        // Rectangles are in the page's client coordinates; the Gain and Volume faders carry empty
        // captions, and the Asymmetry caption is spelled "Asymetry".
        const RECT got = ChildRect(child);
        EXPECT_TRUE(EqualRect(&got, &r.rect))
            << "case " << r.id << ": " << got.left << "," << got.top << "," << got.right << "," << got.bottom;
    }
    RECT client;
    GetClientRect(page.window(), &client);
    EXPECT_EQ(client.right, 636);
    EXPECT_EQ(client.bottom, 284);
}

TEST_F(DistortionPageTest, MovesAndTypedValuesAreStoredAndSent) {
    OpenPage page(1, params.privateInterface());
    struct Case {
        int fader;
        float moved;
        const wchar_t* typed;
        // Worked through the display formulas: Gain "-6" gives 0.5 + (-6) / 30 = 0.3, Asymmetry
        // "-40" gives 0.5 + (-40) / 200 = 0.3, and Volume "15" gives 0.5 + 15 / 30 = 1.0.
        float stored; // the typed value's word by the group's inverse mapping
    } cases[] = {
        {0, 0.7f, L"-6", 0.3f}, {1, 0.25f, L"80", 0.8f}, {2, 0.9f, L"10", 0.1f}, {3, 0.6f, L"-40", 0.3f},
        {4, 0.33f, L"0", 0.0f}, {5, 0.8f, L"100", 1.0f}, {6, 0.1f, L"15", 1.0f},
    };
    for (const Case& c : cases)
        expectMovedAndTyped(page, kFaders[c.fader], c.moved, c.typed, c.stored);
    // The loop leaves Asymmetry at its typed 0.3, which formats back as "-40.0".
    EXPECT_EQ(FaderText(page.control(kIdcAsymmetry), 0), L"-40.0");
    // A value notification from a control without a group only refreshes.
    midi.messages.clear();
    // kIdcInputMeter has no fader group; the float travels as its bit pattern in wParam.
    page.notify(kIdcInputMeter, FDN_VALUE0, static_cast<WPARAM>(ZephFloatToBits(0.5f)));
    EXPECT_TRUE(midi.messages.empty());
}

TEST_F(DistortionPageTest, ControllerThreeMovesTheAsymetryFader) {
    OpenPage page(1, params.privateInterface());
    Pump();
    // The change comes from outside the page, so the fader only shows it after the posted update
    // is pumped.
    ASSERT_EQ(params.face()->SetMidiController(3, 0.3f), S_OK);
    Pump();
    EXPECT_EQ(FaderValue(page.control(kIdcAsymmetry), 0), 0.3f);
    EXPECT_EQ(FaderText(page.control(kIdcAsymmetry), 0), L"-40.0");
    // A fader updated from outside must not echo the value out as MIDI.
    EXPECT_TRUE(midi.messages.empty()) << "nothing is sent back";
    // A loaded program ("Drums") refreshes every fader.
    page.send(DLGM_OPENPROGRAM, reinterpret_cast<WPARAM>(L"C:\\drums.fxp"), 0);
    Pump();
    for (const Fader& f : kFaders) {
        EXPECT_EQ(FaderValue(page.control(f.id), 0), value(f)) << "case " << f.name;
        EXPECT_EQ(FaderText(page.control(f.id), 0), text(f)) << "case " << f.name;
    }
    // Drums stores Volume 0.5333333, which displays as (0.5333333 - 0.5) * 30 = 1.0 dB.
    EXPECT_EQ(FaderText(page.control(kIdcVolume), 0), L"1.0");
}

TEST_F(DistortionPageTest, MeterTimerShowsTheOwnMetersAndResetClearsAPeakHold) {
    const WAVEFORMATEX format = floatFormat(44100, 2);
    // The DSP is prepared for 44.1 kHz float stereo before the page opens, so the meters have
    // blocks to show.
    ASSERT_EQ(params.PrepareDsp(&format, &format), S_OK);
    OpenPage page(1, params.privateInterface());
    // With the page's own timer gone, meter readings change only on the WM_TIMER messages the test
    // sends.
    KillTimer(page.window(), kMeterTimerId); // the test ticks by hand
    Pump();
    block(0.6f, 0.25f);
    page.send(WM_TIMER, kMeterTimerId, 0);
    // What the page read: the input as streamed, the output through the default curve.
    auto shaped = [&](float x) {
        float out[1];
        // The output meter's expectation comes from the default preset shaped at the same rate the
        // DSP was prepared with, and is taken as a magnitude.
        const DistortionSettings s = Derive(kDistortionPresets[0].program, 44100.0);
        out[0] = distortion::Shape(s, x);
        return out[0] < 0 ? -out[0] : out[0];
    };
    struct Meter {
        int id;
        float left, right, peak;
    } meters[] = {
        {kIdcInputMeter, 0.6f, 0.25f, 0.6f},
        {kIdcOutputMeter, shaped(0.6f), shaped(-0.25f) > shaped(0.0f) ? shaped(-0.25f) : shaped(0.0f),
         shaped(0.6f)},
    };
    for (const Meter& m : meters) {
        HWND meter = page.control(m.id);
        ASSERT_TRUE(meter) << "case " << m.id;
        EXPECT_EQ(ZephBitsToFloat(static_cast<DWORD>(SendMessageW(meter, VUM_GETLEVEL, 0, 0))), m.left)
            << "case " << m.id;
        EXPECT_EQ(ZephBitsToFloat(static_cast<DWORD>(SendMessageW(meter, VUM_GETLEVEL, 1, 0))), m.right)
            << "case " << m.id;
        EXPECT_EQ(ZephBitsToFloat(static_cast<DWORD>(SendMessageW(meter, VUM_GETPEAK, 0, 0))), m.peak)
            << "case " << m.id;
    }
    // The tick read both sides: the next block starts from 0.
    block(0.1f, 0.05f);
    // If the tick had not marked the input as read, this would still show 0.6 instead of 0.1.
    float v = -1;
    params.face()->GetInputMeter(&v, 0);
    EXPECT_FLOAT_EQ(v, 0.1f);

    // "Reset" under a meter clears that side's peak hold alone; the next tick shows the peak of
    // the blocks since.
    struct Reset {
        int button, meter;
        HRESULT (STDMETHODCALLTYPE P::*hold)(float*);
        HRESULT (STDMETHODCALLTYPE P::*otherHold)(float*);
        // Order matters: the input reset runs first while the output hold is still shaped(0.6),
        // and by the output case the input hold has already been cleared to 0.
        float otherBefore;
    } resets[] = {
        {kIdcInputButton, kIdcInputMeter, &P::GetInputPeakHold, &P::GetOutputPeakHold, shaped(0.6f)},
        {kIdcOutputButton, kIdcOutputMeter, &P::GetOutputPeakHold, &P::GetInputPeakHold, 0.0f},
    };
    for (const Reset& r : resets) {
        HWND button = page.control(r.button);
        ASSERT_TRUE(button) << "case " << r.button;
        EXPECT_EQ(WindowText(button), L"") << "case " << r.button;
        EXPECT_EQ(ButtonText(button, 0), L"Reset") << "case " << r.button;
        EXPECT_EQ(ButtonText(button, 1), L"Reset") << "case " << r.button;
        // The button is identified by its handle in lParam.
        page.send(BTN_CLICKED, 0, reinterpret_cast<LPARAM>(button));
        float hold = -1, other = -1;
        (params.face()->*r.hold)(&hold);
        (params.face()->*r.otherHold)(&other);
        EXPECT_EQ(hold, 0.0f) << "case " << r.button;
        EXPECT_EQ(other, r.otherBefore) << "case " << r.button << ": the other side keeps its hold";
        // No block has run since the reset, so the refreshed peak shows 0.
        page.send(WM_TIMER, kMeterTimerId, 0);
        EXPECT_EQ(ZephBitsToFloat(static_cast<DWORD>(SendMessageW(page.control(r.meter), VUM_GETPEAK, 0, 0))),
                  0.0f)
            << "case " << r.button;
    }
    block(0.3f, 0.2f);
    page.send(WM_TIMER, kMeterTimerId, 0);
    // After the reset, the hold rebuilds from new blocks only: 0.3, not the earlier 0.6.
    EXPECT_EQ(
        ZephBitsToFloat(static_cast<DWORD>(SendMessageW(page.control(kIdcInputMeter), VUM_GETPEAK, 0, 0))),
        0.3f)
        << "the next block's peak";
    EXPECT_EQ(params.ReleaseDsp(), S_OK);
}

TEST_F(DistortionPageTest, SettingsDialogHasMidiButNoMeterGroup) {
    ctrltest::GlobalsGuard globals;
    OpenPage page(1, params.privateInterface());
    // Static, because the callback is a capture-less lambda taking only a void pointer, so it
    // reports back through these.
    static bool sawDialog, meterEnabled, midiEnabled;
    sawDialog = false;
    // Seeded with the opposite of the expected results, so a callback that never finds the dialog
    // cannot pass.
    meterEnabled = midiEnabled = true;
    page.send(WM_COMMAND, MAKEWPARAM(IDM_SETTINGS, 1), 0);
    ctrltest::RunInModalLoop(
        [](void*) -> bool {
            // Returns false until the Settings window exists on this thread, then records the two
            // checkbox states and closes the dialog with IDCANCEL.
            HWND dialog = ctrltest::FindThreadWindow(L"Settings");
            if (!dialog) return false;
            sawDialog = true;
            meterEnabled = IsWindowEnabled(GetDlgItem(dialog, 1012)) != FALSE; // "Show meter"
            midiEnabled = IsWindowEnabled(GetDlgItem(dialog, 1011)) != FALSE;  // MIDI automation
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            return true;
        },
        nullptr);
    // Gives the modal loop time to open, be inspected and close.
    Pump(300);
    EXPECT_TRUE(sawDialog);
    EXPECT_FALSE(meterEnabled);
    EXPECT_TRUE(midiEnabled);
}
