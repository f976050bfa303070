// The noise gate's parameter object through its interface: the thresholds' own setters, the texts
// and parse rules from their formulas, the time texts at their bounds, layout-B slots, factory
// programs, the controller map, program files and persisted state, and the stage lights and own
// meters over blocks of the block adapter.
#include <gtest/gtest.h>

#include <windows.h>
#include <ocidl.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "descriptor.h"
#include "files/persisted_state.h"
#include "gate_interface.h"
#include "gate_params.h"
#include "param_interface.h"
#include "params_test_support.h"

using namespace paramtest;

namespace {

using P = IGateParams;
struct Group : paramtest::GroupMembers<P> {
    int control;
};
// clang-format off
const Group kGroups[8] = {
    // name     get           set           send MIDI         format           parse           control
    {"Gain",    &P::GetGain,    &P::SetGain,    &P::SendMidiGain,    &P::FormatGain,    &P::ParseGain,    1002},
    {"Open",    &P::GetOpen,    &P::SetOpen,    &P::SendMidiOpen,    &P::FormatOpen,    &P::ParseOpen,    1006},
    {"Close",   &P::GetClose,   &P::SetClose,   &P::SendMidiClose,   &P::FormatClose,   &P::ParseClose,   1007},
    {"Attack",  &P::GetAttack,  &P::SetAttack,  &P::SendMidiAttack,  &P::FormatAttack,  &P::ParseAttack,  1009},
    {"Decay",   &P::GetDecay,   &P::SetDecay,   &P::SendMidiDecay,   &P::FormatDecay,   &P::ParseDecay,   1011},
    {"Sustain", &P::GetSustain, &P::SetSustain, &P::SendMidiSustain, &P::FormatSustain, &P::ParseSustain, 1013},
    {"Release", &P::GetRelease, &P::SetRelease, &P::SendMidiRelease, &P::FormatRelease, &P::ParseRelease, 1015},
    {"Volume",  &P::GetVolume,  &P::SetVolume,  &P::SendMidiVolume,  &P::FormatVolume,  &P::ParseVolume,  1016},
};
// clang-format on
enum { kGain, kOpen, kClose, kAttack, kDecay, kSustain, kRelease, kVolume };

// The display value of a stored word, as a 32-bit float like the texts are printed from.
float display(int group, double x) {
    switch (group) {
    case kGain:
    case kVolume:
        return static_cast<float>((x - 0.5) * 30);
    case kOpen:
    case kClose:
        return static_cast<float>((1 - x) * 60);
    case kAttack:
        return static_cast<float>(0.1 * std::pow(10000.0, x));
    case kDecay:
        return static_cast<float>(10 * std::pow(100.0, x));
    case kSustain:
        return static_cast<float>(x * 100);
    default:
        return static_cast<float>(0.5 * std::pow(10000.0, x));
    }
}

std::string printed(const char* format, double v) {
    char b[64];
    std::snprintf(b, sizeof b, format, v);
    return b;
}

// The text of a group's display value: "%2.1f", or the time texts.
std::string reference(int group, float v) {
    if (group == kAttack || group == kDecay || group == kRelease) {
        if (v > 999.94) return group == kRelease ? printed("%4.0f", v) : "1000";
        return printed(v > 99.994 ? "%3.1f" : "%2.2f", v);
    }
    return printed("%2.1f", v);
}

class GateParamsTest : public paramtest::GroupParamsTest<GateParams, P, GateProgram, kGroups> {
protected:
    void load(float open, float close) {
        GateProgram p = prog();
        p.open = open;
        p.close = close;
        ASSERT_EQ(d->SetProgram(&p), S_OK);
    }
};

} // namespace

TEST_F(GateParamsTest, SlotsOfLayoutB) {
    const ParamTable& t = params.paramTable();
    for (int row = 0; row < GateParams::kRowCount; ++row)
        EXPECT_EQ(GroupFirstSlot(t, row, InterfaceLayout::B), 15 + 5 * row) << t.rows[row].name;
    EXPECT_EQ(InterfaceSlotCount(t, InterfaceLayout::B), 65);
    // Through the raw table: 15 GetGain, 54 ParseVolume, 55 GetInputMeter, 58 GetAttackFlag, 64
    // ResetOutputPeakHold.
    void** vtbl = *reinterpret_cast<void***>(d);
    float gain = -1, meter = -1;
    EXPECT_EQ(reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)(void*, float*)>(vtbl[15])(d, &gain), S_OK);
    EXPECT_EQ(gain, 0.5f);
    EXPECT_EQ(reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)(void*, const char*)>(vtbl[54])(d, "3"), S_OK);
    EXPECT_EQ(get(kVolume), static_cast<float>(3.0 / 30 + 0.5));
    EXPECT_EQ(reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)(void*, float*, int)>(vtbl[55])(d, &meter, 1),
              S_OK);
    EXPECT_EQ(meter, 0.0f);
    EXPECT_EQ(reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)(void*, float*, int)>(vtbl[55])(d, &meter, 2),
              E_INVALIDARG);
    BYTE flag = 9;
    EXPECT_EQ(reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)(void*, BYTE*)>(vtbl[58])(d, &flag), S_OK);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)(void*, BYTE*)>(vtbl[58])(d, nullptr), E_POINTER);
    EXPECT_EQ(reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)(void*)>(vtbl[64])(d), S_OK);
}

TEST_F(GateParamsTest, ThresholdsKeepCloseAtOrBelowOpen) {
    struct Case {
        const char* name;
        float open, close; // the program loaded first
        int group;         // Open or Close
        float value;
        float expectOpen, expectClose;
    } cases[] = {
        {"Close above Open stops at Open", 0.25f, 1.0f / 6.0f, kClose, 0.3f, 0.25f, 0.25f},
        {"Close below 0", 0.25f, 1.0f / 6.0f, kClose, -0.2f, 0.25f, 0.0f},
        {"Close NaN", 0.25f, 1.0f / 6.0f, kClose, kNaN, 0.25f, 0.0f},
        {"Open up keeps the distance", 0.5f, 0.25f, kOpen, 0.8f, 0.8f, 0.8f - 0.25f},
        {"Open below the distance", 0.5f, 0.25f, kOpen, 0.1f, 0.25f, 0.0f},
        {"Open above 1", 0.5f, 0.25f, kOpen, 1.5f, 1.0f, 0.75f},
        {"Open NaN becomes the distance", 0.5f, 0.25f, kOpen, kNaN, 0.25f, 0.0f},
        // A stored program with Close above Open: the first Open move sets Close = Open.
        {"Close above Open, Open up", 0.5f, 0.9f, kOpen, 0.9f, 0.9f, 0.9f},
        {"Close above Open, Open negative", 0.5f, 0.9f, kOpen, -0.5f, 0.0f, 0.0f},
        {"Close above Open, Close moved", 0.5f, 0.9f, kClose, 0.7f, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.open, c.close);
        EXPECT_EQ(get(kOpen), c.open); // SetProgram loads the pair unchanged
        EXPECT_EQ(get(kClose), c.close);
        EXPECT_EQ((d->*kGroups[c.group].set)(c.value), S_OK);
        EXPECT_EQ(get(kOpen), c.expectOpen);
        EXPECT_EQ(get(kClose), c.expectClose);
        EXPECT_TRUE(get(kClose) <= get(kOpen) && get(kClose) >= 0.0f && get(kOpen) <= 1.0f);
    }
}

TEST_F(GateParamsTest, TextsAndParseRulesFollowTheFormulas) {
    // (group, typed text or null for a set value, value) -> the stored word and its text.
    struct Case {
        int group;
        const char* typed;
        float value; // the set value, or the stored word before the clamp for a typed text
    } cases[] = {
        {kGain, "7.5", 0.75f},
        {kGain, "-40", static_cast<float>(-40.0 / 30 + 0.5)},
        {kOpen, "45", static_cast<float>(1 - 45.0 / 60)},
        {kOpen, "-45", 1.0f}, // the sign is the fader's, a typed one inverts
        {kClose, "55", static_cast<float>(1 - 55.0 / 60)},
        {kAttack, nullptr, 1.0f},
        {kAttack, nullptr, 0.5f},
        {kAttack, "99.99",
         static_cast<float>(std::log(10 * static_cast<double>(99.99f)) / std::log(10000.0))},
        {kAttack, "100", 0.75f},
        {kAttack, "999.9",
         static_cast<float>(std::log(10 * static_cast<double>(999.9f)) / std::log(10000.0))},
        {kDecay, "1000", 1.0f},
        {kDecay, "20", static_cast<float>(std::log(2.0) / std::log(100.0))},
        {kSustain, "37.5", 0.375f},
        {kRelease, nullptr, 1.0f},
        {kRelease, "999.9",
         static_cast<float>(std::log(2 * static_cast<double>(999.9f)) / std::log(10000.0))},
        {kRelease, "1000", static_cast<float>(std::log(2000.0) / std::log(10000.0))},
        {kRelease, "2500", static_cast<float>(std::log(5000.0) / std::log(10000.0))},
        {kVolume, "abc", 0.5f},
    };
    for (const Case& c : cases) {
        const Group& g = kGroups[c.group];
        SCOPED_TRACE(std::string(g.name) + " " + (c.typed ? c.typed : "set"));
        ASSERT_EQ(params.LoadFactoryProgram(0), S_OK);
        if (c.group == kClose) d->SetOpen(1.0f); // Close alone, under a wide-open Open
        if (c.typed)
            EXPECT_EQ((d->*g.parse)(c.typed), S_OK);
        else
            EXPECT_EQ((d->*g.set)(c.value), S_OK);
        const float expected = c.value < 0 ? 0.0f : c.value > 1 ? 1.0f : c.value;
        if (c.group != kOpen || expected <= 1.0f) {
            EXPECT_FLOAT_EQ(get(c.group), expected);
        }
        EXPECT_EQ(text(c.group), reference(c.group, display(c.group, get(c.group))));
    }
    // Points of the mappings worked out by hand: Attack 0.1 ms * 10000^x is 1000 ms at 1 and 10 ms
    // at 0.5, Release 0.5 ms * 10000^x is 5000 ms at 1, and Open 60 * (1 - x) dB is 45 at 0.25.
    d->SetAttack(1.0f);
    EXPECT_EQ(text(kAttack), "1000");
    d->SetAttack(0.5f);
    EXPECT_EQ(text(kAttack), "10.00");
    d->SetRelease(1.0f);
    EXPECT_EQ(text(kRelease), "5000");
    d->ParseOpen("45");
    EXPECT_NEAR(get(kOpen), 0.25f, 1e-6);
    EXPECT_EQ(d->ParseOpen(nullptr), E_POINTER);
    EXPECT_EQ(d->FormatAttack(nullptr), E_POINTER);
}

// The factory programs by the texts their words show through the groups' formulas.
TEST_F(GateParamsTest, FactoryProgramsAndTheirTexts) {
    struct Row {
        const char* name;
        const char* texts[8];
    } rows[] = {
        {"(Default)", {"0.0", "45.0", "50.0", "5.00", "100.0", "100.0", "50.00", "0.0"}},
        {"Fade In", {"0.0", "57.0", "60.0", "1000", "100.0", "100.0", "50.00", "0.0"}},
        {"Reject Noise", {"0.0", "30.0", "45.0", "5.00", "100.0", "100.0", "50.00", "0.0"}},
    };
    expectFactoryTexts(rows);
}

TEST_F(GateParamsTest, SetProgramClampsEveryWordAndKeepsTheThresholdsUnordered) {
    const GateProgram wild = {kNaN,  0.2f, 0.9f, -1.0f, 2.0f, std::numeric_limits<float>::infinity(),
                              -0.0f, 0.5f};
    ASSERT_EQ(d->SetProgram(&wild), S_OK);
    const GateProgram p = prog();
    const GateProgram expected = {0.0f, 0.2f, 0.9f, 0.0f, 1.0f, 1.0f, 0.0f, 0.5f};
    for (int w = 0; w < 8; ++w)
        EXPECT_EQ(reinterpret_cast<const float*>(&p)[w], reinterpret_cast<const float*>(&expected)[w]) << w;
    for (int g : {kGain, kAttack, kDecay, kSustain, kRelease, kVolume}) {
        (d->*kGroups[g].set)(1.5f);
        EXPECT_EQ(get(g), 1.0f) << kGroups[g].name;
        (d->*kGroups[g].set)(kNaN);
        EXPECT_EQ(get(g), 0.0f) << kGroups[g].name;
    }
}

TEST_F(GateParamsTest, ControllersMoveTheirGroupsAndSendMidi) {
    MessageWindow w;
    ASSERT_EQ(d->RegisterEditorWindow(w.hwnd, 32700), S_OK);
    // Controller 1 moves Open and Close with it.
    load(0.5f, 0.25f);
    EXPECT_EQ(d->SetMidiController(1, 0.75f), S_OK);
    EXPECT_EQ(w.controls(), std::vector<int>{1006});
    EXPECT_EQ(get(kOpen), 0.75f);
    EXPECT_EQ(get(kClose), 0.5f);
    const float values[8] = {1.0f, 0.9f, 0.3f, 0.25f, 0.75f, 0.6f, 0.1f, 0.0f};
    for (int c = 0; c < 8; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(d->SetMidiController(c, values[c]), S_OK);
        EXPECT_EQ(w.controls(), std::vector<int>{kGroups[c].control});
        if (c != kClose) {
            EXPECT_EQ(get(c), values[c]);
        }
    }
    expectControllersMoveNothing(w, {8, 9, 127, 128, -1}, 0.5f);

    LoopbackMidi& midi = recordMidi(5);
    for (int g = 0; g < 8; ++g)
        EXPECT_EQ((d->*kGroups[g].sendMidi)(), S_OK);
    ASSERT_EQ(midi.sent.size(), 8u);
    const GateProgram now = prog();
    for (int g = 0; g < 8; ++g) {
        const float v = reinterpret_cast<const float*>(&now)[g];
        const uint32_t data = static_cast<uint32_t>(static_cast<int>(v * 127.0));
        EXPECT_EQ(midi.sent[g], 0xB5u | static_cast<uint32_t>(g) << 8 | data << 16) << kGroups[g].name;
    }
}

TEST_F(GateParamsTest, ProgramFileHoldsEightParametersAndPersistedStateIs56Bytes) {
    // A program with Close above Open survives the file as it is.
    const GateProgram saved = {0.6f, 0.3f, 0.4f, 0.2f, 0.7f, 0.35f, 0.8f, 0.45f};
    ASSERT_EQ(d->SetProgram(&saved), S_OK);
    // header, chunk version, the 8 words, name trailer
    const paramtest::ProgramFileCase file = {"gate_params_test", 60 + 4 + 32 + 24, "ZGte", 8, 1, 56, 2};
    paramtest::ExpectProgramFileAndStream(params, d, ProgramFormatOf(kZephGate), saved, file,
                                          [&] { return prog(); });
}

TEST_F(GateParamsTest, StageLightsAndOwnMetersOverBlocks) {
    WAVEFORMATEX mono{WAVE_FORMAT_IEEE_FLOAT, 1, 44100, 44100 * 4, 4, 32, 0};
    ASSERT_EQ(params.SetWaveFormat(&mono, 0), S_OK);
    ASSERT_EQ(params.SetWaveFormat(&mono, 1), S_OK);
    ASSERT_EQ(params.PrepareDsp(&mono, &mono), S_OK);
    // A short attack: 0.1 ms is 4 frames.
    d->SetAttack(0.0f);
    auto block = [&](float amplitude, int frames) {
        std::vector<float> in(frames, amplitude), out(frames);
        in[frames / 2] = amplitude * 1.5f; // the block's peak
        int n = frames, m = frames;
        ASSERT_EQ(params.Process(1, in.data(), &n, out.data(), &m), 0);
        ASSERT_EQ(m, frames);
    };
    auto flags = [&]() {
        BYTE a = 9, dcy = 9, s = 9, r = 9;
        d->GetAttackFlag(&a);
        d->GetDecayFlag(&dcy);
        d->GetSustainFlag(&s);
        d->GetReleaseFlag(&r);
        return std::vector<int>{a, dcy, s, r};
    };
    block(0.5f, 64);
    EXPECT_EQ(flags(), (std::vector<int>{1, 1, 0, 0}));
    block(0.0f, 64); // read, then a decaying block: only the decay
    EXPECT_EQ(flags(), (std::vector<int>{0, 1, 0, 0}));
    block(0.0f, 64);
    block(0.0f, 8000); // unread: decay, then release and idle gather
    EXPECT_EQ(flags(), (std::vector<int>{0, 1, 0, 1}));
    block(0.0f, 64);
    EXPECT_EQ(flags(), (std::vector<int>{0, 0, 0, 0}));

    // Meters: the last block's maxima (mono: both levels), the peak holds the largest; each reset
    // clears only its side.
    block(0.2f, 100);
    block(0.1f, 100);
    float left = 0, right = 0, inPeak = 0, outPeak = 0, outLeft = 0;
    d->GetInputMeter(&left, 0);
    d->GetInputMeter(&right, 1);
    d->GetInputPeakHold(&inPeak);
    d->GetOutputPeakHold(&outPeak);
    d->GetOutputMeter(&outLeft, 0);
    EXPECT_EQ(left, 0.15f);
    EXPECT_EQ(right, 0.15f);
    EXPECT_EQ(inPeak, 0.5f * 1.5f);
    EXPECT_GT(outPeak, 0.0f);
    EXPECT_GT(outLeft, 0.0f);
    EXPECT_EQ(d->ResetInputPeakHold(), S_OK);
    d->GetInputPeakHold(&inPeak);
    float outPeakAfter = 0;
    d->GetOutputPeakHold(&outPeakAfter);
    EXPECT_EQ(inPeak, 0.0f);
    EXPECT_EQ(outPeakAfter, outPeak);
    EXPECT_EQ(d->ResetOutputPeakHold(), S_OK);
    d->GetOutputPeakHold(&outPeakAfter);
    EXPECT_EQ(outPeakAfter, 0.0f);
    params.ReleaseDsp();
}
