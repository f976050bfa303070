// The compressor's pages, headless: the Threshold fader's
// limit following the Gain, the own meters shown at the timer's ticks and cleared by "Reset", and
// the dynamics plot's handles (the ratio's hidden above the top edge, drags sending no MIDI).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "compressor_page.h"
#include "compressor_params.h"
#include "page_test_support.h"

using namespace pagetest;

namespace {

using RecordingCompressorParams = RecordingEffect<CompressorParams, ICompressorParams, 1>;

// The controls answer float queries with the float's bit pattern in the LRESULT. This turns that
// pattern back into the float, as with FDM_GETMARK, VUM_GETLEVEL and MTM_GETVALUE.
float bitsOf(LRESULT r) {
    return ZephBitsToFloat(static_cast<LPARAM>(r));
}

class CompressorPageTest : public EffectPageTest<RecordingCompressorParams> {
protected:
    // One block of a loud left and a quiet right through the parameter object.
    void stream(float left, float right) {
        WAVEFORMATEX f{};
        f.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
        f.nChannels = 2;
        f.nSamplesPerSec = 44100;
        f.wBitsPerSample = 32;
        f.nBlockAlign = 8;
        f.nAvgBytesPerSec = 44100 * 8;
        format = f;
        params.SetWaveFormat(&format, 0);
        params.SetWaveFormat(&format, 1);
        // The DSP is prepared only when it is not already prepared. A second call in the same test
        // reuses the running DSP, while a call after ReleaseDsp prepares it again.
        if (!params.dsp().prepared()) {
            ASSERT_EQ(params.PrepareDsp(&format, &format), S_OK);
        }
        // 4410 frames are a tenth of a second at 44.1 kHz; interleaved, that is 8820 floats.
        std::vector<float> in(2 * 4410), out(in.size());
        for (size_t i = 0; i < in.size(); i += 2) {
            // The left sample flips sign every frame, so its magnitude stays at `left`, while the
            // right one is the constant `right`.
            in[i] = (i / 2) % 2 ? -left : left;
            in[i + 1] = right;
        }
        int frames = 4410, room = 4410;
        ASSERT_EQ(params.Process(1, in.data(), &frames, out.data(), &room), 0);
    }

    OkMessageBoxes boxes;
    WAVEFORMATEX format{};
};

} // namespace

TEST_F(CompressorPageTest, TimeFadersDefaultAndMarksOnBothPages) {
    // Attack 5 ms by default (0.42474249); marks at 1, 2, 5 of each decade but the default's, on
    // a * 10000^x: Attack from 0.1 ms, Release from 0.5 ms.
    const struct {
        int id;
        double lowestMs;
        float defaultValue;
        std::vector<double> ms;
    } faders[] = {
        {kIdcAttack, 0.1, 0.42474249f, {0.1, 0.2, 0.5, 1, 2, 10, 20, 50, 100, 200, 500, 1000}},
        {kIdcRelease, 0.5, 0.5f, {0.5, 1, 2, 5, 10, 20, 100, 200, 500, 1000, 2000, 5000}},
    };
    const EditorLayout* layouts[] = {&kCompressorPage1Layout, &kCompressorPage2Layout};
    for (int number = 1; number <= 2; ++number) {
        OpenPage page(number, params.privateInterface());
        const EditorLayout& layout = *layouts[number - 1];
        for (const auto& f : faders) {
            const FaderSetup* setup = nullptr;
            for (int i = 0; i < layout.faderCount; ++i)
                if (layout.faders[i].id == f.id) setup = &layout.faders[i];
            ASSERT_TRUE(setup) << "page " << number << " fader " << f.id;
            // The defaults are compared exactly. Attack's 0.42474249 is log10(5 / 0.1) / 4, i.e. 5
            // ms, and Release's 0.5 is 0.5 · 10000^0.5 = 50 ms. That is why 5 is missing from
            // Attack's marks and 50 from Release's.
            EXPECT_EQ(setup->defaultValue, f.defaultValue) << "page " << number << " fader " << f.id;
            HWND fader = page.control(f.id);
            const int count = static_cast<int>(f.ms.size());
            ASSERT_EQ(SendMessageW(fader, FDM_GETMARKCOUNT, 0, 0), count)
                << "page " << number << " fader " << f.id;
            // Mark i is asked for with its index in the high word of wParam. Its position is
            // log10(ms / lowest) / 4: Release 5000 ms gives log10(10000) / 4 = 1, and Attack 0.2
            // ms gives about 0.0753.
            for (int i = 0; i < count; ++i)
                EXPECT_NEAR(bitsOf(SendMessageW(fader, FDM_GETMARK, MAKEWPARAM(0, i), 0)),
                            std::log10(f.ms[i] / f.lowestMs) / 4.0, 1e-7)
                    << "page " << number << " fader " << f.id << " mark " << i;
        }
    }
}

TEST_F(CompressorPageTest, ThresholdFaderStopsWhereTheGainLimitsIt) {
    OpenPage page(1, params.privateInterface());
    EXPECT_EQ(FaderUpperLimit(page.control(kIdcThreshold), 0), 1.0f);
    // Gain 0 is -15 dB, so the depth must stay at or above 15 dB. Solving (1 - x) · 60 ≥ 15 gives
    // x ≤ 0.75, the new upper limit.
    page.notify(kIdcGain, FDN_VALUE0, static_cast<WPARAM>(ZephFloatToBits(0.0f)));
    EXPECT_EQ(FaderUpperLimit(page.control(kIdcThreshold), 0), 0.75f);
    // The change also went out as MIDI; bits 8..14 of the last packed message, the controller
    // number, are 0 for Gain.
    ASSERT_FALSE(midi.messages.empty());
    EXPECT_EQ((midi.messages.back() >> 8) & 0x7F, 0u);
    // A typed depth: the threshold's group and its MIDI controller 1.
    page.notify(kIdcThreshold, FDN_TEXT0, reinterpret_cast<WPARAM>(L"20"));
    float t = 0;
    params.face()->GetThreshold(&t);
    EXPECT_FLOAT_EQ(t, static_cast<float>(1.0 - 20.0 / 60));
    EXPECT_EQ((midi.messages.back() >> 8) & 0x7F, 1u);
}

TEST_F(CompressorPageTest, TimerTicksShowTheMetersAndResetClearsAPeak) {
    for (int number : {1, 2}) {
        OpenPage page(number, params.privateInterface());
        stream(0.8f, 0.1f);
        // The page copies the meters only at a timer tick, so the tick has to come after the
        // streamed block.
        page.send(WM_TIMER, kMeterTimerId, 0);
        HWND in = page.control(kIdcInputMeter), out = page.control(kIdcOutputMeter);
        ASSERT_TRUE(in && out && page.control(kIdcReduction)) << number;
        EXPECT_EQ(bitsOf(SendMessageW(in, VUM_GETLEVEL, 0, 0)), 0.8f) << number;
        EXPECT_EQ(bitsOf(SendMessageW(in, VUM_GETLEVEL, 1, 0)), 0.1f) << number;
        EXPECT_EQ(bitsOf(SendMessageW(in, VUM_GETPEAK, 0, 0)), 0.8f) << number;
        float reduction = 0, outLevel = 0;
        // The reduction and output level are read from the interface after the tick, and the page
        // must show them unchanged. A reduction below 1 means the loud left was compressed.
        params.face()->GetGainReduction(&reduction);
        params.face()->GetOutputMeter(&outLevel, 0);
        EXPECT_LT(reduction, 1.0f);
        EXPECT_EQ(bitsOf(SendMessageW(page.control(kIdcReduction), MTM_GETVALUE, 0, 0)), reduction) << number;
        EXPECT_EQ(bitsOf(SendMessageW(out, VUM_GETLEVEL, 0, 0)), outLevel) << number;
        // "Reset" under the input meter: the next tick shows a cleared peak hold.
        page.notify(kIdcInputReset, BTN_CLICKED, 0);
        page.send(WM_TIMER, kMeterTimerId, 0);
        EXPECT_EQ(bitsOf(SendMessageW(in, VUM_GETPEAK, 0, 0)), 0.0f) << number;
        EXPECT_GT(bitsOf(SendMessageW(out, VUM_GETPEAK, 0, 0)), 0.0f) << number;
        page.notify(kIdcOutputReset, BTN_CLICKED, 0);
        page.send(WM_TIMER, kMeterTimerId, 0);
        EXPECT_EQ(bitsOf(SendMessageW(out, VUM_GETPEAK, 0, 0)), 0.0f) << number;
    }
    // stream prepared the DSP once for both pages, so it is released once here.
    params.ReleaseDsp();
}

TEST_F(CompressorPageTest, IdleReductionMeterShowsNoReduction) {
    // An editor opened before the stream starts, and the same after the stream stopped.
    for (int number : {1, 2}) {
        OpenPage page(number, params.privateInterface());
        HWND meter = page.control(kIdcReduction);
        ASSERT_TRUE(meter) << number;
        page.send(WM_TIMER, kMeterTimerId, 0);
        EXPECT_EQ(bitsOf(SendMessageW(meter, MTM_GETVALUE, 0, 0)), 1.0f)
            << "case before the stream, page " << number;
        stream(0.9f, 0.9f);
        page.send(WM_TIMER, kMeterTimerId, 0);
        EXPECT_LT(bitsOf(SendMessageW(meter, MTM_GETVALUE, 0, 0)), 0.5f) << "case streaming, page " << number;
        // The DSP is released inside the loop, so the next page's stream prepares it again. The
        // tick after the release must read 1 even though the last block was loud.
        params.ReleaseDsp();
        page.send(WM_TIMER, kMeterTimerId, 0);
        EXPECT_EQ(bitsOf(SendMessageW(meter, MTM_GETVALUE, 0, 0)), 1.0f) << "case stopped, page " << number;
    }
}

TEST_F(CompressorPageTest, PlotHandlesFollowAndDragWithoutMidi) {
    OpenPage page(2, params.privateInterface());
    HWND plot = page.control(kIdcPlot);
    ASSERT_TRUE(plot);
    auto kind = [&](int marker) { return SendMessageW(plot, PTM_GETMARKERKIND, marker, 0); };
    auto pos = [&](int marker) { return bitsOf(SendMessageW(plot, PTM_GETMARKERPOS, marker, 0)); };
    EXPECT_EQ(kind(kMarkerThreshold), PMK_VLINE_BOTTOM);
    EXPECT_EQ(kind(kMarkerGain), PMK_HLINE_LEFT);
    EXPECT_EQ(kind(kMarkerRatio), PMK_HLINE_RIGHT);
    EXPECT_EQ(kind(kMarkerVolume), PMK_LEFT);
    float at = 0;
    params.face()->GetThresholdHandle(&at);
    EXPECT_EQ(pos(kMarkerThreshold), at);
    // Ratio 1 and Volume +15 dB put the ratio's handle at 1.15: hidden.
    params.face()->SetRatio(0.0f);
    params.face()->SetVolume(1.0f);
    // The setters go straight to the parameter object, so the page is refreshed before its markers
    // are read again.
    page.object()->RefreshControls(0);
    EXPECT_EQ(kind(kMarkerRatio), PMK_NONE);
    // Dragging the volume handle to 0.3 (Volume +10 dB), then Ratio 4 brings the ratio's handle
    // below the top edge again; no MIDI either way.
    midi.messages.clear();
    // A drag arrives as PTN_MARKERPOS, with the marker in wParam and the position's float bits in
    // lParam. With s = 0 the volume handle is 0.2 + (V + G) / 100, so 0.3 means V = 10 dB.
    page.send(PTN_MARKERPOS, kMarkerVolume, ZephFloatToBits(0.3f));
    params.face()->GetVolumeHandle(&at);
    EXPECT_NEAR(at, 0.3f, 1e-5);
    EXPECT_EQ(pos(kMarkerVolume), at);
    // Ratio 0.4 is 32^0.4 = 4, so s = 0.75. The term s (T + G) in the ratio handle then pulls it
    // back below 1.
    params.face()->SetRatio(0.4f);
    page.object()->RefreshControls(kIdcRatio);
    EXPECT_EQ(kind(kMarkerRatio), PMK_HLINE_RIGHT);
    // The threshold handle is 1 - (T + G) / 80, so a drag to 0.5 asks for T + G = 40 dB; the
    // getter and the plot must then agree.
    page.send(PTN_MARKERPOS, kMarkerThreshold, ZephFloatToBits(0.5f));
    params.face()->GetThresholdHandle(&at);
    EXPECT_NEAR(at, 0.5f, 1e-5);
    EXPECT_EQ(pos(kMarkerThreshold), at);
    EXPECT_TRUE(midi.messages.empty());
}
