// The compressor's parameter object through its interface: layout B's slots, the texts and parse
// rules from their formulas, the threshold limited by the gain, the plot handles against their
// formulas, the controller map, the own meters and the gain reduction through Process, and
// Softness 0 with floating-point faults unmasked.
#include <gtest/gtest.h>

#include <float.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "compressor_interface.h"
#include "compressor_params.h"
#include "compressor_page.h"
#include "midi_out.h"
#include "param_interface.h"
#include "params_test_support.h"

using namespace paramtest;

namespace {

using P = ICompressorParams;

// The interface sends no controller by hand: no group has a sendMidi member.
struct Group : paramtest::GroupMembers<P> {
    // Maps a stored word in 0..1 to the value its text shows, so expected texts come from the
    // formula rather than from copied strings.
    double (*display)(double stored);
};
// The groups are listed in the interface's order, which get(g) and text(g) index. For example,
// Ratio 0.5 shows 32^0.5 ≈ 5.66, Attack runs 0.1 .. 1000 ms and Release 0.5 .. 5000 ms.
const Group kGroups[7] = {
    {"Gain", &P::GetGain, &P::SetGain, nullptr, &P::FormatGain, &P::ParseGain,
     [](double x) { return (x - 0.5) * 30; }},
    {"Threshold", &P::GetThreshold, &P::SetThreshold, nullptr, &P::FormatThreshold, &P::ParseThreshold,
     [](double x) { return (1 - x) * 60; }},
    {"Ratio", &P::GetRatio, &P::SetRatio, nullptr, &P::FormatRatio, &P::ParseRatio,
     [](double x) { return std::pow(32, x); }},
    {"Softness", &P::GetSoftness, &P::SetSoftness, nullptr, &P::FormatSoftness, &P::ParseSoftness,
     [](double x) { return x * 100; }},
    {"Attack", &P::GetAttack, &P::SetAttack, nullptr, &P::FormatAttack, &P::ParseAttack,
     [](double x) { return 0.1 * std::pow(10000, x); }},
    {"Release", &P::GetRelease, &P::SetRelease, nullptr, &P::FormatRelease, &P::ParseRelease,
     [](double x) { return 0.5 * std::pow(10000, x); }},
    {"Volume", &P::GetVolume, &P::SetVolume, nullptr, &P::FormatVolume, &P::ParseVolume,
     [](double x) { return (x - 0.5) * 30; }},
};

std::string printed(const char* format, double v) {
    char b[64];
    std::snprintf(b, sizeof b, format, v);
    return b;
}

// The time texts: A up to "1000", B with four digits beyond.
std::string timeText(double ms, bool b) {
    // Above 999.94 ms, "%3.1f" would round to 1000.0. Form A therefore stops at "1000", while form
    // B prints whole milliseconds, e.g. 5000 ms as "5000".
    if (ms > 999.94) return b ? printed("%4.0f", ms) : "1000";
    // One decimal is used from 99.995 ms up, where two would print "100.00": 100 ms gives "100.0"
    // and 5 ms gives "5.00".
    return printed(ms > 99.994 ? "%3.1f" : "%2.2f", ms);
}

WAVEFORMATEX floatFormat(int channels, int rate) {
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
    f.nChannels = static_cast<WORD>(channels);
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = 32;
    f.nBlockAlign = static_cast<WORD>(4 * channels);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
}

class CompressorParamsTest
    : public paramtest::GroupParamsTest<CompressorParams, P, CompressorProgram, kGroups> {
protected:
    // Calls a float getter through a member pointer; the starting value of -1 shows when the
    // getter wrote nothing.
    float handle(HRESULT (STDMETHODCALLTYPE P::*op)(float*)) {
        float v = -1;
        EXPECT_EQ((d->*op)(&v), S_OK);
        return v;
    }
    // One block of interleaved input through Process.
    std::vector<float> process(std::vector<float> in, int channels) {
        int frames = static_cast<int>(in.size()) / channels, room = frames;
        std::vector<float> out(in.size());
        EXPECT_EQ(params.Process(1, in.data(), &frames, out.data(), &room), 0);
        return out;
    }
};

} // namespace

TEST_F(CompressorParamsTest, LayoutBSlots) {
    // These are the first slots of the seven groups: seven slots apart for the first four and five
    // apart for the last three, 65 slots in all.
    const int first[] = {15, 22, 29, 36, 41, 46, 51};
    expectGroupSlots(InterfaceLayout::B, first, 65);
    // Called by index through the raw table.
    void** vtbl = *reinterpret_cast<void***>(d);
    using GetF = HRESULT(STDMETHODCALLTYPE*)(void*, float*);
    using SetF = HRESULT(STDMETHODCALLTYPE*)(void*, float);
    using Get2 = HRESULT(STDMETHODCALLTYPE*)(void*, float*, int);
    using Op = HRESULT(STDMETHODCALLTYPE*)(void*);
    float v = -1;
    EXPECT_EQ(reinterpret_cast<GetF>(vtbl[15])(d, &v), S_OK);
    EXPECT_EQ(v, 0.5f);
    // Slot 57 takes one float; fed the current volume handle, it leaves Volume at 0.5.
    EXPECT_EQ(reinterpret_cast<SetF>(vtbl[57])(d, handle(&P::GetVolumeHandle)), S_OK);
    EXPECT_NEAR(get(6), 0.5f, 1e-6);
    // Slot 58 takes a channel: channel 1 reads 0 before any audio, and channel 2 is rejected with
    // E_INVALIDARG.
    EXPECT_EQ(reinterpret_cast<Get2>(vtbl[58])(d, &v, 1), S_OK);
    EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(reinterpret_cast<Get2>(vtbl[58])(d, &v, 2), E_INVALIDARG);
    EXPECT_EQ(reinterpret_cast<GetF>(vtbl[61])(d, &v), S_OK);
    EXPECT_EQ(reinterpret_cast<GetF>(vtbl[61])(d, nullptr), E_POINTER);
    EXPECT_EQ(reinterpret_cast<Op>(vtbl[64])(d), S_OK);
}

TEST_F(CompressorParamsTest, TextsParsingAndTheThresholdLimit) {
    // Mappings at 0, 0.5 and 1 (Gain at 1, so the threshold's depth is the word's).
    for (int g = 0; g < 7; ++g)
        for (float x : {0.0f, 0.5f, 1.0f}) {
            // The factory program is reloaded before every case so that no earlier set leaks into
            // the text.
            ASSERT_EQ(params.LoadFactoryProgram(0), S_OK);
            // Gain +15 dB keeps T + G ≥ 0 for every depth from 0 to 60, so the threshold text is
            // the word's own depth.
            if (g == 1) d->SetGain(1.0f);
            (d->*kGroups[g].set)(x);
            const double v = kGroups[g].display(x);
            // Attack uses form A, Release form B, Ratio two decimals and the rest one. For
            // example, Gain 0 gives "-15.0", and Threshold 0.5 with Gain 1 gives "30.0".
            const std::string expected = g == 4   ? timeText(v, false)
                                         : g == 5 ? timeText(v, true)
                                                  : printed(g == 2 ? "%1.2f" : "%2.1f", v);
            EXPECT_EQ(text(g), expected) << kGroups[g].name << " " << x;
        }
    // The depth T := -G when T + G < 0, computed from both words when asked.
    d->SetThreshold(1.0f);
    d->SetGain(0.0f);
    EXPECT_EQ(text(1), "15.0");
    EXPECT_EQ(get(1), 1.0f);
    d->SetGain(0.5f);
    EXPECT_EQ(text(1), "0.0");
    // The word each typed value stores: depth 20 gives 1 - 20/60, and depth -20 gives 1.0, the 0
    // dB end. Ratio 4 gives log32 4 = 0.4, Attack 5 ms gives log10000 50 and Release 50 ms gives
    // log10000 100 = 0.5. Unreadable Volume text leaves 0.5.
    struct Case {
        int group;
        const char* typed;
        float stored;
    } cases[] = {
        {1, "20", static_cast<float>(1.0 - 20.0 / 60)},
        {1, "-20", 1.0f},
        {2, "4", static_cast<float>(std::log(4.0) / std::log(32.0))},
        {4, "5", static_cast<float>(std::log(50.0) / std::log(10000.0))},
        {5, "50", static_cast<float>(std::log(100.0) / std::log(10000.0))},
        {6, "abc", 0.5f},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(params.LoadFactoryProgram(0), S_OK);
        // Every parse returns S_OK, "abc" included, so only the stored word tells the cases apart.
        EXPECT_EQ((d->*kGroups[c.group].parse)(c.typed), S_OK);
        EXPECT_FLOAT_EQ(get(c.group), c.stored) << kGroups[c.group].name << " " << c.typed;
    }
    // Attack texts at 1000, 100 and 5 ms.
    struct Time {
        // 0.1 · 10000^1 = 1000 ms and 0.1 · 10000^0.75 = 100 ms.
        float word;
        const char* text;
    } times[] = {{1.0f, "1000"}, {0.75f, "100.0"}, {0.4247425f, "5.00"}};
    for (const Time& t : times) {
        d->SetAttack(t.word);
        EXPECT_EQ(text(4), t.text);
    }
}

TEST_F(CompressorParamsTest, HandlesInvertTheirFormulasAndSendNoMidi) {
    LoopbackMidi midi;
    params.SetMidiOut(&midi);
    // Formulas: s = 1 - 1/R, M = 6 s ((T + G) / 20)^1.5.
    const CompressorProgram p = {0.6f, 0.45f, 0.5f, 0.5f, 0.5f, 0.5f, 0.4f};
    ASSERT_EQ(d->SetProgram(&p), S_OK);
    const double G = (p.gain - 0.5) * 30, T = (1 - p.threshold) * 60, R = std::pow(32.0, p.ratio);
    const double V = (p.volume - 0.5) * 30, s = 1 - 1 / R, M = 6 * s * std::pow((T + G) / 20, 1.5);
    // With these values the expected positions are Threshold 1 - 36/80 = 0.55, Gain ≈ 0.759, Ratio
    // ≈ 0.823 and Volume ≈ 0.319.
    struct Handle {
        const char* name;
        HRESULT (STDMETHODCALLTYPE P::*get)(float*);
        HRESULT (STDMETHODCALLTYPE P::*set)(float);
        double expected;
    } handles[] = {
        {"Threshold", &P::GetThresholdHandle, &P::SetThresholdHandle, 1 - (T + G) / 80},
        {"Gain", &P::GetGainHandle, &P::SetGainHandle, 1 + (M + V - T) / 100},
        {"Ratio", &P::GetRatioHandle, &P::SetRatioHandle, 1 + (M + V + G - s * (T + G)) / 100},
        {"Volume", &P::GetVolumeHandle, &P::SetVolumeHandle, 0.2 + (M + V + G) / 100},
    };
    for (const Handle& h : handles) {
        ASSERT_EQ(d->SetProgram(&p), S_OK);
        const float at = handle(h.get);
        EXPECT_NEAR(at, h.expected, 1e-6) << h.name;
        // Moved and back: the words return, the handle lands where it was dragged.
        EXPECT_EQ((d->*h.set)(at + 0.03f), S_OK);
        EXPECT_NEAR(handle(h.get), at + 0.03f, 1e-5) << h.name;
        EXPECT_EQ((d->*h.set)(at), S_OK);
        CompressorProgram back;
        d->GetProgram(&back);
        const float* a = &back.gain;
        const float* b = &p.gain;
        for (int w = 0; w < 7; ++w)
            EXPECT_NEAR(a[w], b[w], 1e-5) << h.name << " word " << w;
    }
    EXPECT_TRUE(midi.sent.empty());
    // Nothing at R <= 1.05 (Ratio 0.01: 1.035), nor when the ratio would be 0 or below.
    CompressorProgram q = p;
    // 32^0.01 ≈ 1.035 is within the 1.05 bound, so a drag of the gain handle leaves Gain as it
    // was.
    q.ratio = 0.01f;
    ASSERT_EQ(d->SetProgram(&q), S_OK);
    d->SetGainHandle(0.9f);
    EXPECT_EQ(get(0), q.gain);
    // R' = (6b - T - G) / (V + 100 - 100 y - T + 6b) with 6b < T + G here: negative for y < ~1.
    ASSERT_EQ(d->SetProgram(&p), S_OK);
    // b = (36/20)^1.5 ≈ 2.415, so 6b - T - G ≈ -21.5, a negative numerator.
    const double b = std::pow((T + G) / 20, 1.5);
    ASSERT_LT(6 * b - T - G, 0.0);
    // y ≈ 0.785 - 0.1 = 0.685 makes the denominator about +10 and the ratio negative, so Ratio's
    // word stays as it was.
    d->SetRatioHandle(static_cast<float>((V + 100 - T + 6 * b) / 100 - 0.1));
    EXPECT_EQ(get(2), p.ratio);
    params.SetMidiOut(nullptr);
}

TEST_F(CompressorParamsTest, ControllersAndFactoryPrograms) {
    MessageWindow w;
    // The registered window records which control ids the object reports as changed.
    ASSERT_EQ(d->RegisterEditorWindow(w.hwnd, 32700), S_OK);
    const int controls[7] = {1000, 1003, 1004, 1005, 1006, 1007, 1009};
    // Controller c drives group c: full scale sets the word to 1.0 and reports exactly that
    // group's control id.
    for (int c = 0; c < 7; ++c) {
        ASSERT_EQ(d->SetMidiController(c, 1.0f), S_OK);
        EXPECT_EQ(get(c), 1.0f) << kGroups[c].name;
        EXPECT_EQ(w.controls(), std::vector<int>{controls[c]}) << kGroups[c].name;
    }
    // Index 7 lies past the seven groups; the call still returns S_OK but reports no control.
    EXPECT_EQ(d->SetMidiController(7, 0.0f), S_OK);
    EXPECT_TRUE(w.controls().empty());
    const char* names[7] = {"(Default)",    "Drums",      "Guitar",    "Vocal",
                            "Classic Comp", "Light Comp", "Heavy Comp"};
    ASSERT_EQ(params.FactoryProgramCount(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_STREQ(params.FactoryProgramName(i), names[i]);
    // "Drums" shows depth 20 dB, ratio 3, attack 3 ms, release 20 ms and volume +1 dB.
    ASSERT_EQ(params.LoadFactoryProgram(1), S_OK);
    EXPECT_EQ(text(1), "20.0");
    EXPECT_EQ(text(2), "3.00");
    EXPECT_EQ(text(4), "3.00");
    EXPECT_EQ(text(5), "20.00");
    EXPECT_EQ(text(6), "1.0");
}

TEST_F(CompressorParamsTest, MetersAndReductionThroughProcess) {
    WAVEFORMATEX in = floatFormat(2, 44100), out = in;
    params.SetWaveFormat(&in, 0);
    params.SetWaveFormat(&out, 1);
    ASSERT_EQ(params.PrepareDsp(&in, &out), S_OK);
    // Silence: exact zeros, no reduction.
    for (float v : process(std::vector<float>(2 * 512, 0.0f), 2))
        ASSERT_EQ(v, 0.0f);
    float v = -1;
    d->GetGainReduction(&v);
    EXPECT_EQ(v, 1.0f);
    // A loud left and a quiet right: both levels, the peak hold, the reduction below 1.
    std::vector<float> loud(2 * 4410);
    for (size_t i = 0; i < loud.size(); i += 2) {
        loud[i] = (i / 2) % 2 ? -0.8f : 0.8f;
        loud[i + 1] = 0.1f;
    }
    const std::vector<float> o = process(loud, 2);
    float left = 0, right = 0, again = 0, peak = 0;
    d->GetInputMeter(&left, 0);
    d->GetInputMeter(&right, 1);
    // Reading channel 0 a second time gives the same level, so a read does not consume the meter.
    d->GetInputMeter(&again, 0);
    EXPECT_EQ(left, 0.8f);
    EXPECT_EQ(right, 0.1f);
    EXPECT_EQ(again, left);
    d->GetInputPeakHold(&peak);
    EXPECT_EQ(peak, 0.8f);
    d->GetGainReduction(&v);
    EXPECT_LT(v, 0.5f);
    float outLeft = 0, outPeak = 0;
    d->GetOutputMeter(&outLeft, 0);
    d->GetOutputPeakHold(&outPeak);
    // The output meter and its peak hold must both equal the largest left magnitude in the
    // processed block.
    float largest = 0;
    for (size_t i = 0; i < o.size(); i += 2)
        largest = std::fmax(largest, std::fabs(o[i]));
    EXPECT_EQ(outLeft, largest);
    EXPECT_EQ(outPeak, largest);
    // The reset zeroes the input peak hold at once, without another block.
    d->ResetInputPeakHold();
    d->GetInputPeakHold(&peak);
    EXPECT_EQ(peak, 0.0f);
    EXPECT_EQ(params.ReleaseDsp(), S_OK);
}

TEST_F(CompressorParamsTest, ReductionReadsNoneWhileNoStreamRuns) {
    // Idle: before the first prepare, after a prepare without a block, and after the stream stops
    // with a loud last block.
    auto reduction = [&] {
        float v = -1;
        d->GetGainReduction(&v);
        return v;
    };
    EXPECT_EQ(reduction(), 1.0f) << "case built";
    WAVEFORMATEX in = floatFormat(2, 44100), out = in;
    params.SetWaveFormat(&in, 0);
    params.SetWaveFormat(&out, 1);
    ASSERT_EQ(params.PrepareDsp(&in, &out), S_OK);
    EXPECT_EQ(reduction(), 1.0f) << "case prepared, no block yet";
    std::vector<float> loud(2 * 4410);
    // (i / 2) % 2 is the frame's parity, so both channels share ±0.9 and flip together every
    // frame.
    for (size_t i = 0; i < loud.size(); ++i)
        loud[i] = (i / 2) % 2 ? -0.9f : 0.9f;
    process(loud, 2);
    EXPECT_LT(reduction(), 0.5f) << "case streaming";
    EXPECT_EQ(params.ReleaseDsp(), S_OK);
    // After the release the reading returns to 1 even though the last block was loud. The next
    // prepare must not bring the old value back either.
    EXPECT_EQ(reduction(), 1.0f) << "case stopped";
    ASSERT_EQ(params.PrepareDsp(&in, &out), S_OK);
    EXPECT_EQ(reduction(), 1.0f) << "case restarted, no block yet";
    EXPECT_EQ(params.ReleaseDsp(), S_OK);
}

TEST_F(CompressorParamsTest, SoftnessZeroWithFloatingPointFaultsUnmasked) {
    // Softness 0 and Ratio 1 through Process and the transfer curve: no division by zero, no
    // invalid operation.
    const CompressorProgram hard = {0.5f, 0.5f, 0.0f, 0.0f, 0.4247425f, 0.5f, 0.5f};
    ASSERT_EQ(d->SetProgram(&hard), S_OK);
    WAVEFORMATEX f = floatFormat(1, 44100);
    params.SetWaveFormat(&f, 0);
    params.SetWaveFormat(&f, 1);
    ASSERT_EQ(params.PrepareDsp(&f, &f), S_OK);
    std::vector<float> in(4410);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = i % 2 ? -0.5f : 0.5f;
    unsigned int old = 0;
    // A mask of 0 changes no bits, so this call only reads the current control word.
    _controlfp_s(&old, 0, 0);
    // Pending flags are cleared first, so a fault left over from earlier work cannot trap once the
    // exceptions are unmasked.
    _clearfp();
    unsigned int ignored = 0;
    // Zero-divide and invalid are unmasked, so either one in the calls below raises an exception
    // instead of yielding inf or NaN.
    _controlfp_s(&ignored, old & ~(_EM_ZERODIVIDE | _EM_INVALID), _MCW_EM);
    process(in, 1);
    d->SetRatio(0.4f);
    process(in, 1);
    RECT r = {0, 0, 200, 100};
    std::vector<int> rows(201);
    // First 201 rows for a 200-wide rectangle, then curve 1 on a rectangle of zero width.
    DrawTransferCurve(reinterpret_cast<LPARAM>(d), 0, &r, rows.data());
    RECT flat = {10, 0, 10, 100};
    DrawTransferCurve(reinterpret_cast<LPARAM>(d), 1, &flat, rows.data());
    // The old mask is restored and the flags cleared before the test does any further
    // floating-point work.
    _controlfp_s(&ignored, old, _MCW_EM);
    _clearfp();
    EXPECT_EQ(params.ReleaseDsp(), S_OK);
}

TEST_F(CompressorParamsTest, TransferCurveRowsFollowTheFormula) {
    // "(Default)": t = -30 dB, knee -40 .. -20 dB, slope 1/4 above, 8.27 dB of make-up; rows are
    // top + trunc(-0.01 (y + off) h), clamped to top + 1 .. bottom + 1.
    const RECT r = {5, 10, 165, 210};
    const int W = r.right - r.left, h = r.bottom - r.top;
    // There is one entry per column edge, W + 1 in all; -7 marks any entry the call leaves
    // unwritten.
    std::vector<int> rows(W + 1, -7);
    DrawTransferCurve(reinterpret_cast<LPARAM>(d), 0, &r, rows.data());
    // The make-up is M = 6 s ((T + G) / 20)^1.5 with s = 0.75 and T + G = 30, so M = 4.5 · 1.837 ≈
    // 8.27 dB.
    const double off = 6 * 0.75 * std::pow(1.5, 1.5);
    for (int i = 0; i <= W; ++i) {
        // Column 0 is -80 dB of input and column W is 0 dB; column 80, for example, is -40 dB.
        const double x = -80.0 * (1.0 - static_cast<double>(i) / W);
        double y = x;
        // The quadratic knee meets both straight parts. At -40 dB it gives -40, and at -20 dB it
        // gives -20 - 7.5 = -27.5, the same as -30 + 10/4.
        if (x >= -20)
            y = -30 + (x + 30) / 4;
        else if (x > -40)
            y = x - 0.75 * (x + 40) * (x + 40) / 40;
        // For 0 dB of input, y = -22.5 and y + off ≈ -14.23. Times -0.01 · 200 that is 28.46,
        // truncated to 28, which gives row 38.
        int row = r.top + static_cast<int>(std::trunc(-0.01 * (y + off) * h));
        row = row < r.top + 1 ? r.top + 1 : row > r.bottom + 1 ? r.bottom + 1 : row;
        EXPECT_EQ(rows[i], row) << "column " << i;
    }
    // Width 0: the single entry for 0 dB input; either curve index; nothing for nulls or right < left.
    const RECT one = {7, 10, 7, 210};
    int single[2] = {-7, -7};
    DrawTransferCurve(reinterpret_cast<LPARAM>(d), 1, &one, single);
    EXPECT_EQ(single[0], rows[W]);
    EXPECT_EQ(single[1], -7);
    // Right < left, a null object, a null rectangle and a null row buffer each write nothing, as
    // the unchanged entries below show.
    const RECT backwards = {8, 10, 7, 210};
    DrawTransferCurve(reinterpret_cast<LPARAM>(d), 0, &backwards, single);
    DrawTransferCurve(0, 0, &r, single);
    DrawTransferCurve(reinterpret_cast<LPARAM>(d), 0, nullptr, single);
    DrawTransferCurve(reinterpret_cast<LPARAM>(d), 0, &r, nullptr);
    EXPECT_EQ(single[1], -7);
    EXPECT_EQ(single[0], rows[W]);
}
