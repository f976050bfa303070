// The flanger's parameter object through its interface and its block routine: slots, factory
// programs, texts and typed values from the formulas, SetProgram clamping, controllers and MIDI
// data, and the tail after the end of the stream against the rule written out here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "descriptor.h"
#include "flanger_interface.h"
#include "flanger_model.h"
#include "flanger_params.h"
#include "midi_out.h"
#include "param_interface.h"
#include "params_test_support.h"
#include "wave_formats.h"

using namespace paramtest;

namespace {

class FlangerParamsTest : public paramtest::EffectParamsTest<FlangerParams, IFlangerParams, FlangerProgram> {
protected:
    // Alias for the base fixture's interface pointer, which every test below calls through.
    IFlangerParams* f = face;
};

// The tail rule from the physical values: the copy's longest read, round trips until -60 dB, at
// least the count in sweep depths, at most 60 s.
long long expectedTail(const flanger_model::Values& v) {
    // With gain 0 dB, mix 0.5 and no inversion, wet = 1 * 0.5 = 0.5, and that wet gain drives both
    // round-trip counts below.
    const double g = std::pow(10.0, v.gainDb / 20), wet = (v.invert ? -1 : 1) * g * v.mix, fb = v.feedback;
    const double base = v.delayMs * v.fs / 1000, depth = v.fs * 0.48 / 1000;
    // Counts the round trips until -60 dB and turns them into frames at one sweep depth each: with
    // wet 0.5 and fb 0.2, that is 6.2146 / 1.6094 * 21.168 = 81.7 frames.
    double bySweep = -std::log(1000 * wet) / std::log(std::min(fb, 0.99)) * depth;
    // A negative feedback or an inverted wet gives a NaN log, and no feedback gives zero. The
    // check drops those, along with negative counts and infinities.
    if (!(bySweep > 0) || std::isinf(bySweep)) bySweep = 0;
    double needed = 0;
    // At or below 0.001 wet (-60 dB), the copy is inaudible, so only the sweep count can set the
    // tail.
    if (std::fabs(wet) > 0.001) {
        // The longest read of the copy, at the swept peak. For the default program at 44.1 kHz:
        // floor(44.1 + 1.0046 * 21.168) + 1 = 66.
        const double reach = std::floor(base + 1.0046 * depth) + 1;
        const double trips =
            fb == 0 ? 0 : std::log(1000 * std::fabs(wet)) / -std::log(std::min(std::fabs(fb), 0.99));
        // For Moving Drums at 44.1 kHz, reach is 154 and trips is 3.861, so trunc(594.6) = 594.
        needed = std::max(reach, std::trunc(trips * reach));
    }
    // The larger bound wins, capped at 60 seconds of frames.
    return static_cast<long long>(std::min(60 * v.fs, std::max(std::trunc(bySweep), needed)));
}

} // namespace

TEST_F(FlangerParamsTest, GroupsSitAtTheirSlots) {
    // The six faders are 5 slots apart and the three switches 3 apart, with 63 closing the last
    // group. That makes nine groups, matching the fxp parameter count.
    const int first[] = {24, 29, 34, 39, 44, 49, 54, 57, 60};
    expectGroupSlots(InterfaceLayout::A, first, 63);
    // The parameters interface's IID is the filter's class id offset by 2.
    EXPECT_TRUE(kZephFlanger.paramsIid == ClassIdOffset(kZephFlanger.filterClsid, 2));
    EXPECT_EQ(kZephFlanger.fxpParamCount, 9);
}

TEST_F(FlangerParamsTest, FactoryProgramsAndTheirTexts) {
    struct Row {
        const char* name;
        const char* texts[6]; // gain, mix, speed, delay, feedback, phase
        BYTE output, fxPhase;
        int shape;
    } rows[] = {
        {"(Default)", {"0.0", "50.0", "0.50", "1.00", "0.0", "90.0"}, 0, 0, 0},
        {"Deep Modulation", {"-2.0", "50.0", "1.00", "1.50", "-80.0", "90.0"}, 0, 1, 0},
        {"Moving Drums", {"0.0", "50.0", "0.25", "3.00", "20.0", "90.0"}, 1, 0, 0},
        {"Psychedelic", {"-2.0", "70.0", "2.00", "1.00", "80.0", "90.0"}, 1, 1, 1},
    };
    // Pointer-to-member formatters, in the order of Row::texts, so the lambda's index k picks both
    // the text and its formatter.
    HRESULT(STDMETHODCALLTYPE IFlangerParams::*formats[6])
    (char*) = {&IFlangerParams::FormatGain,  &IFlangerParams::FormatMix,      &IFlangerParams::FormatSpeed,
               &IFlangerParams::FormatDelay, &IFlangerParams::FormatFeedback, &IFlangerParams::FormatPhase};
    ExpectFactoryPrograms(
        params, rows, [&](int k) { return FormattedText(f, formats[k]); },
        [&](const Row& r) {
            // The sentinel 9 shows up if a getter leaves its output unwritten.
            BYTE b = 9;
            f->GetOutput(&b);
            EXPECT_EQ(b, r.output) << "case " << r.name;
            f->GetFxPhase(&b);
            EXPECT_EQ(b, r.fxPhase) << "case " << r.name;
            int shape = 9;
            f->GetLfoShape(&shape);
            EXPECT_EQ(shape, r.shape) << "case " << r.name;
        });
}

TEST_F(FlangerParamsTest, TypedTextsAndSetters) {
    using P = IFlangerParams;
    struct Case {
        const char* name;
        HRESULT (STDMETHODCALLTYPE P::*parse)(const char*);
        HRESULT (STDMETHODCALLTYPE P::*get)(float*);
        const char* text;
        // Every fader is reset to `before` first, so a text that fails to parse must leave 0.5.
        // For example, speed 1 Hz inverts 0.25 * 8^x = 1 to x = log 4 / log 8, and delay 2 ms
        // inverts 0.5 + 2.5x to 0.6.
        float before, expected;
    } cases[] = {
        // Parsed values from the inverse formulas, then clamped to 0..1.
        {"gain -20", &P::ParseGain, &P::GetGain, "-20", 0.5f, 0.0f},
        {"gain abc", &P::ParseGain, &P::GetGain, "abc", 0.5f, 0.5f},
        {"gain 6", &P::ParseGain, &P::GetGain, "6", 0.5f, static_cast<float>(6.0 / 30 + 0.5)},
        {"mix 25", &P::ParseMix, &P::GetMix, "25", 0.5f, 0.25f},
        {"speed 4", &P::ParseSpeed, &P::GetSpeed, "4", 0.5f, 1.0f},
        {"speed 0", &P::ParseSpeed, &P::GetSpeed, "0", 0.5f, 0.0f},
        {"speed -1", &P::ParseSpeed, &P::GetSpeed, "-1", 0.5f, 0.0f},
        {"speed 1", &P::ParseSpeed, &P::GetSpeed, "1", 0.5f,
         static_cast<float>(std::log(4.0) / std::log(8.0))},
        {"delay 3", &P::ParseDelay, &P::GetDelay, "3", 0.5f, 1.0f},
        {"delay 0.5", &P::ParseDelay, &P::GetDelay, "0.5", 0.5f, 0.0f},
        {"delay 2", &P::ParseDelay, &P::GetDelay, "2", 0.5f, static_cast<float>((2 - 0.5) * 0.4)},
        {"feedback -50", &P::ParseFeedback, &P::GetFeedback, "-50", 0.5f, 0.25f},
        {"phase 45", &P::ParsePhase, &P::GetPhase, "45", 0.5f, 0.25f},
    };
    HRESULT(STDMETHODCALLTYPE P::*setters[])
    (float) = {&P::SetGain, &P::SetMix, &P::SetSpeed, &P::SetDelay, &P::SetFeedback, &P::SetPhase};
    for (const Case& c : cases) {
        for (auto set : setters)
            (f->*set)(c.before);
        // S_OK is expected even for a text that is no number, such as "abc".
        EXPECT_EQ((f->*c.parse)(c.text), S_OK) << "case " << c.name;
        float v = -1;
        (f->*c.get)(&v);
        EXPECT_FLOAT_EQ(v, c.expected) << "case " << c.name;
    }
    // Setters clamp; the same value again leaves the flags.
    f->SetMix(kNaN);
    EXPECT_EQ(prog().mix, 0.0f);
    f->SetMix(3.0f);
    EXPECT_EQ(prog().mix, 1.0f);
    FlangerProgram snapshot;
    params.SnapshotProgram(&snapshot);
    params.ClearDirty();
    // Each of these writes a value that is already held, so neither the changed flag nor the dirty
    // flag may rise.
    f->SetMix(1.0f);
    f->SetFxPhase(0);
    f->SetLfoShape(0);
    EXPECT_FALSE(params.IsChanged());
    EXPECT_FALSE(params.IsDirty());
    // Shape 5 is stored clamped to 1 (Sine), and that does count as a change.
    f->SetLfoShape(5);
    EXPECT_TRUE(params.IsChanged());
    EXPECT_EQ(prog().lfoShape, 1);
    f->SetLfoShape(-3);
    EXPECT_EQ(prog().lfoShape, 0);
}

TEST_F(FlangerParamsTest, SwitchesShareWordSixByteByByte) {
    paramtest::ExpectSwitchBytesOfTheModeWord<FlangerProgram>(params, f, flanger::kWordMode);
}

TEST_F(FlangerParamsTest, LoadedProgramsAreClamped) {
    // NaN and -1 clamp to 0, while 2 and 1.5 clamp to 1. Switch bytes 3 and 200 load as 1, and
    // shape 7 loads as 1.
    FlangerProgram p{kNaN, -1.0f, 2.0f, 0.5f, 0.25f, 1.5f, {3, 200, 0, 0}, 7};
    f->SetProgram(&p);
    // Any switch byte but 0 is on; shape 7 loads as Sine.
    ExpectProgramWords(prog(), FlangerProgram{0.0f, 0.0f, 1.0f, 0.5f, 0.25f, 1.0f, {1, 1, 0, 0}, 1});
    p.lfoShape = -1;
    f->SetProgram(&p);
    EXPECT_EQ(prog().lfoShape, 0) << "case a negative shape loads as Triangle";
}

TEST_F(FlangerParamsTest, ControllersMoveTheirGroups) {
    MessageWindow w;
    ASSERT_EQ(f->RegisterEditorWindow(w.hwnd, 32700), S_OK);
    // Drains any commands sent on registration, so each case sees only its own.
    w.commands();
    struct Case {
        int controller;
        float value;
        int control;
        int word;
        uint32_t expect; // the word's bits (mode word: all four bytes)
        // The mode word loaded first, which shows that each switch controller touches only its own
        // byte. Controller 6 at 0.75 turns 0x0100 into 0x0101, and controller 7 at 0.4 turns
        // 0x0101 into 0x0001. Shape takes 1 at 1.0 but 0 at 63/127.
        uint32_t modeBefore;
    } cases[] = {
        {0, 1.0f, 1000, 0, 0x3F800000, 0},   {2, 0.25f, 1002, 2, 0x3E800000, 0}, {5, 0.0f, 1005, 5, 0, 0},
        {6, 0.75f, 1006, 6, 0x0101, 0x0100}, {7, 0.4f, 1007, 6, 0x0001, 0x0101}, {8, 1.0f, 1008, 7, 1, 0},
        {8, 63 / 127.0f, 1008, 7, 0, 0},
    };
    for (const Case& c : cases) {
        FlangerProgram p = prog();
        // The bytes of modeBefore are copied in host order, so its low byte becomes mode[0].
        memcpy(p.mode, &c.modeBefore, 4);
        f->SetProgram(&p);
        EXPECT_EQ(f->SetMidiController(c.controller, c.value), S_OK);
        // Each controller n notifies the editor window with control id 1000 + n.
        EXPECT_EQ(w.commands(), std::vector<WPARAM>{static_cast<WPARAM>(c.control)})
            << "case controller " << c.controller << " value " << c.value;
        uint32_t words[8];
        // GetProgram fills all eight 32-bit words, so floats are compared by their bits.
        f->GetProgram(words);
        EXPECT_EQ(words[c.word], c.expect) << "case controller " << c.controller << " value " << c.value;
    }
    // Controller 9 maps to no group and sends no command.
    expectControllersMoveNothing(w, {9}, 1.0f);
}

TEST_F(FlangerParamsTest, SendMidiValues) {
    LoopbackMidi& midi = recordMidi(3);
    f->SetSpeed(0.999f);
    f->SendMidiSpeed();
    f->SetFxPhase(1);
    f->SendMidiFxPhase();
    f->SetFxPhase(0);
    f->SendMidiFxPhase();
    for (int shape : {0, 1}) {
        f->SetLfoShape(shape);
        f->SendMidiLfoShape();
    }
    // Speed 0.999 sends trunc(126.87) = 126. The switch sends 127 or 0, and shape sends 31 or 95,
    // one value in each half of 0..127.
    const std::vector<uint32_t> expected = {ControlChangeMessage(3, 2, static_cast<int>(0.999f * 127)),
                                            ControlChangeMessage(3, 7, 127), ControlChangeMessage(3, 7, 0),
                                            ControlChangeMessage(3, 8, 31), ControlChangeMessage(3, 8, 95)};
    EXPECT_EQ(midi.sent, expected);
}

// Frames after the end of the stream, by tail calls, per program and rate.
TEST_F(FlangerParamsTest, TailAfterTheEndOfTheStream) {
    // The first entry matches the 66 frames traced at reach and the third the 594 traced at
    // needed.
    const long long at44k[4] = {66, 2360, 594, 1869}; // worked out by hand from the rule
    for (DWORD rate : {8000u, 44100u, 192000u})
        for (int i = 0; i < 4; ++i) {
            ASSERT_EQ(params.LoadFactoryProgram(i), S_OK);
            const long long expected = expectedTail(flanger_model::FromProgram(prog(), rate));
            if (rate == 44100) {
                EXPECT_EQ(expected, at44k[i]) << "case program " << i;
            }
            // Runs a mono-in, stereo-out stream. The first lambda changes mix and feedback inside
            // the tail, and the second reloads the program before the next run.
            ASSERT_NO_FATAL_FAILURE(paramtest::ExpectTailAfterEnd(
                params, floatFormat(rate, 1), floatFormat(rate, 2), expected,
                "case program " + std::to_string(i) + " rate " + std::to_string(rate),
                [&] {
                    // A program change inside the tail does not restart it.
                    f->SetMix(0.9f);
                    f->SetFeedback(1.0f);
                },
                [&] { ASSERT_EQ(params.LoadFactoryProgram(i), S_OK); }));
        }
    params.SetWaveFormat(nullptr, 0);
    params.SetWaveFormat(nullptr, 1);
}
