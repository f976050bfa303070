// The multi-tap page: the taps as markers in both plots (drags out of the plot, double clicks),
// the Fit time grid, the Output button against the input format, the Tempo plate's clamp, and
// which edits reach MIDI.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "multitap_interface.h"
#include "multitap_page.h"
#include "multitap_params.h"
#include "page_test_support.h"
#include "wave_formats.h"
#include "zeph_ctrl.h"

using namespace pagetest;

namespace {

using RecordingMultiTapParams = RecordingEffect<MultiTapParams, IMultiTapParams, 0>;

LPARAM Bits(float v) {
    return ZephFloatToBits(v);
}

class MultiTapPageTest : public EffectPageTest<RecordingMultiTapParams> {
protected:
    OkMessageBoxes boxes;
    int taps() {
        int t = -1;
        p()->GetTaps(&t);
        return t;
    }
    float get(HRESULT (STDMETHODCALLTYPE IMultiTapParams::*getter)(float*, int), int tap) {
        float v = -1;
        (p()->*getter)(&v, tap);
        return v;
    }
    // A drag in plot `plot`: the plot has the focus while it notifies. The pan plot is enabled
    // (and can take the focus) for a stereo output only.
    void focus(OpenPage& page, int plot) {
        p()->SetOutput(plot == kIdcPanPlot);
        page.object()->RefreshControls(kIdcOutput);
        SetFocus(page.control(plot));
        ASSERT_EQ(GetFocus(), page.control(plot));
    }
    // Markers shown (a marker beyond the count answers PMK_NONE, as a hidden one does).
    static int markers(HWND plot) {
        int n = 0;
        while (n < 8 && SendMessageW(plot, PTM_GETMARKERKIND, n, 0) != PMK_NONE)
            ++n;
        return n;
    }
    static int kind(HWND plot, int i) {
        return static_cast<int>(SendMessageW(plot, PTM_GETMARKERKIND, i, 0));
    }
    static std::wstring label(HWND plot, int i) {
        wchar_t text[16] = L"";
        SendMessageW(plot, PTM_GETXGRIDLABEL, MAKEWPARAM(i, 16), reinterpret_cast<LPARAM>(text));
        return text;
    }
};

} // namespace

TEST_F(MultiTapPageTest, DraggingATapOutOfThePlot) {
    OpenPage page(1, params.privateInterface());
    Pump();
    focus(page, kIdcPanPlot);
    HWND plots[2] = {page.control(kIdcLevelPlot), page.control(kIdcPanPlot)};

    // The only tap: hidden while outside, kept (clamped to the edge) and shown again on release.
    page.send(PTN_MARKERPOS, 0, Bits(1.3f));
    EXPECT_EQ(kind(plots[0], 0), PMK_NONE);
    EXPECT_EQ(kind(plots[1], 0), PMK_NONE);
    page.send(PTN_MARKERDONE, 0, 0);
    EXPECT_EQ(taps(), 0);
    EXPECT_EQ(get(&IMultiTapParams::GetTapTime, 0), 1.0f);
    EXPECT_EQ(kind(plots[0], 0), PMK_VLINE_FROM);
    EXPECT_EQ(kind(plots[1], 0), PMK_VLINE_FREE);

    // Tap 1 of three, dragged below the pan plot: two taps remain, the former tap 2 is tap 1.
    p()->SetTaps(2);
    const float third = get(&IMultiTapParams::GetTapTime, 2);
    page.send(PTN_MARKERPOS2, 1, Bits(-0.2f));
    EXPECT_EQ(kind(plots[1], 1), PMK_NONE);
    page.send(PTN_MARKERPOS2, 1, Bits(0.3f)); // back in: shown again
    EXPECT_EQ(kind(plots[1], 1), PMK_VLINE_FREE);
    page.send(PTN_MARKERPOS2, 1, Bits(1.2f));
    page.send(PTN_MARKERDONE, 1, 0);
    EXPECT_EQ(taps(), 1);
    EXPECT_EQ(get(&IMultiTapParams::GetTapTime, 1), third);
    for (HWND plot : plots) {
        EXPECT_EQ(markers(plot), 2);
        EXPECT_EQ(kind(plot, 1), plot == plots[0] ? PMK_VLINE_FROM : PMK_VLINE_FREE);
    }
    EXPECT_TRUE(midi.messages.empty());
}

TEST_F(MultiTapPageTest, DoubleClicksAddATap) {
    OpenPage page(1, params.privateInterface());
    Pump();
    struct Case {
        const char* name;
        int plot;
        int tapsBefore;
        int tapsAfter;
        float level, pan;
    } cases[] = {
        {"eight taps: nothing added", kIdcPanPlot, 7, 7, 0, 0},
        {"pan plot", kIdcPanPlot, 1, 2, 1.0f, 0.3f},
        {"level plot", kIdcLevelPlot, 1, 2, 0.3f, 0.5f},
    };
    for (const Case& c : cases) {
        params.LoadFactoryProgram(0);
        p()->SetTaps(c.tapsBefore);
        focus(page, c.plot);
        page.send(PTN_DBLCLK, Bits(0.6f), Bits(0.3f));
        EXPECT_EQ(taps(), c.tapsAfter) << c.name;
        if (c.tapsAfter == c.tapsBefore) continue;
        EXPECT_EQ(get(&IMultiTapParams::GetTapTime, 2), 0.6f) << c.name;
        EXPECT_EQ(get(&IMultiTapParams::GetTapLevel, 2), c.level) << c.name;
        EXPECT_EQ(get(&IMultiTapParams::GetTapPan, 2), c.pan) << c.name;
        EXPECT_EQ(markers(page.control(kIdcLevelPlot)), 3) << c.name;
        EXPECT_EQ(markers(page.control(kIdcPanPlot)), 3) << c.name;
    }
    EXPECT_TRUE(midi.messages.empty());
}

TEST_F(MultiTapPageTest, FitGridFollowsTempoAndSteps) {
    OpenPage page(1, params.privateInterface());
    Pump();
    p()->SetFitMode(1);
    struct Case {
        float tempo;
        float grid; // 0: 16 steps a whole note, 1: 3
        int lines;
        std::vector<std::wstring> labels;
    } cases[] = {
        {120, 0.0f, 8, {L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8"}},
        {240,
         0.0f,
         16,
         {L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9", L"", L"11", L"", L"13", L"", L"15", L""}},
        // One step lasts 4 s: no line at all, the old ones gone.
        {20, 1.0f, 0, {}},
    };
    for (const Case& c : cases) {
        p()->SetGrid(c.grid);
        p()->SetTempo(c.tempo);
        page.object()->RefreshControls(kIdcTempo);
        int steps = 0;
        p()->GetGridSteps(&steps);
        for (int id : {kIdcLevelPlot, kIdcPanPlot}) {
            HWND plot = page.control(id);
            ASSERT_EQ(SendMessageW(plot, PTM_GETXGRIDCOUNT, 0, 0), c.lines) << c.tempo;
            const float interval = 240.0f / (steps * c.tempo);
            float pos = 0;
            for (int k = 0; k < c.lines; ++k) {
                pos += interval;
                EXPECT_EQ(label(plot, k), c.labels[k]) << c.tempo << " line " << k;
                EXPECT_EQ(ZephBitsToFloat(SendMessageW(plot, PTM_GETXGRIDPOS, k, 0)), pos)
                    << c.tempo << " line " << k;
            }
        }
    }
    // Back to Free: the five second lines.
    page.notify(kIdcFitMode, BTN_CLICKED, 0);
    EXPECT_EQ(SendMessageW(page.control(kIdcLevelPlot), PTM_GETXGRIDCOUNT, 0, 0), 5);
    EXPECT_EQ(label(page.control(kIdcLevelPlot), 4), L"1s");
}

TEST_F(MultiTapPageTest, OutputTempoAndMidi) {
    OpenPage page(1, params.privateInterface());
    Pump();
    // A stereo input: Output disabled and showing stereo, the pan plot enabled.
    WAVEFORMATEX input = floatFormat(44100, 2);
    params.SetWaveFormat(&input, 0);
    params.NotifyEditors(0);
    Pump();
    EXPECT_FALSE(IsWindowEnabled(page.control(kIdcOutput)));
    EXPECT_TRUE(ButtonState(page.control(kIdcOutput)));
    EXPECT_TRUE(IsWindowEnabled(page.control(kIdcPanPlot)));
    WAVEFORMATEX mono = floatFormat(44100, 1);
    params.SetWaveFormat(&mono, 0);
    params.NotifyEditors(0);
    Pump();
    EXPECT_TRUE(IsWindowEnabled(page.control(kIdcOutput)));
    EXPECT_FALSE(IsWindowEnabled(page.control(kIdcPanPlot)));

    // The plate's arrow stops at 300 and sends nothing.
    p()->SetTempo(300.0f);
    page.notify(kIdcTempo, PLN_STEP, 1);
    float tempo = 0;
    p()->GetTempo(&tempo);
    EXPECT_EQ(tempo, 300.0f);
    page.notify(kIdcTempo, PLN_STEP, 0);
    p()->GetTempo(&tempo);
    EXPECT_EQ(tempo, 299.0f);
    EXPECT_TRUE(midi.messages.empty());

    // A fader move is sent.
    page.notify(kIdcGain, FDN_VALUE0, static_cast<WPARAM>(Bits(0.75f)));
    ASSERT_EQ(midi.messages.size(), 1u);
    EXPECT_EQ(midi.messages[0], 0xB0u | (0u << 8) | (static_cast<uint32_t>(0.75 * 127) << 16));
}
