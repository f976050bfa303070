// The phaser's parameter object through its interface: group slots, factory programs, texts and
// parsing from the mappings, the controller map, the sent data bytes and the program load's
// clamping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "descriptor.h"
#include "param_interface.h"
#include "params_test_support.h"
#include "phaser_interface.h"
#include "phaser_params.h"

using namespace paramtest;

namespace {

// EffectParamsTest supplies params, face and prog(), which reads the current program back as a
// PhaserProgram; p is only a shorter name for face.
class PhaserParamsTest : public paramtest::EffectParamsTest<PhaserParams, IPhaserParams, PhaserProgram> {
protected:
    // Base members are built before this one, so face is already set when p copies it.
    IPhaserParams* p = face;
};

using Format = HRESULT (STDMETHODCALLTYPE IPhaserParams::*)(char*);
using Parse = HRESULT (STDMETHODCALLTYPE IPhaserParams::*)(const char*);
using Get = HRESULT (STDMETHODCALLTYPE IPhaserParams::*)(float*);

} // namespace

TEST_F(PhaserParamsTest, GroupsSitAtTheirSlots) {
    // The first slot of each of the eleven groups in layout A, in slot order.
    const int first[] = {24, 29, 34, 39, 44, 47, 52, 57, 62, 67, 70};
    expectGroupSlots(InterfaceLayout::A, first, 73);
    // Called by index: slot 44 GetStages, 47 GetSpeed, 70 GetShape, 67 GetOutput.
    void** vtbl = *reinterpret_cast<void***>(p);
    int stages = -1, shape = -1;
    float speed = -1;
    // Each out value starts at something the getter must overwrite, so a slot that writes nothing
    // fails its check.
    BYTE output = 9;
    EXPECT_EQ(reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)(void*, int*)>(vtbl[44])(p, &stages), S_OK);
    EXPECT_EQ(reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)(void*, float*)>(vtbl[47])(p, &speed), S_OK);
    EXPECT_EQ(reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)(void*, int*)>(vtbl[70])(p, &shape), S_OK);
    EXPECT_EQ(reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)(void*, BYTE*)>(vtbl[67])(p, &output), S_OK);
    // These are factory program 0's stages, speed, shape and output, the same as the (Default) row
    // below.
    EXPECT_EQ(stages, 3);
    EXPECT_EQ(speed, 0.33333334f);
    EXPECT_EQ(shape, 1);
    EXPECT_EQ(output, 0);
}

TEST_F(PhaserParamsTest, FactoryProgramsAndTheirTexts) {
    struct Row {
        const char* name;
        float mix, frequency, notch;
        int stages;
        float speed, freqInt, notchInt, phase;
        uint32_t output;
        int shape;
    } rows[] = {
        {"(Default)", 0.5f, 0.5f, 0.2f, 3, 0.33333334f, 0.8f, 0.2f, 0.5f, 0, 1},
        {"Classic Phaser", 0.5f, 0.75f, 0.2f, 1, 0.33333334f, 1.0f, 0.0f, 0.5f, 0, 1},
        {"Full Phaser", 0.5f, 0.6462407f, 0.2f, 3, 0.5f, 1.0f, 0.2f, 1.0f, 1, 1},
        {"Slow Motion", 0.6f, 0.25f, 0.5f, 5, 0.0f, 0.2f, 0.8f, 1.0f, 1, 1},
        {"Fast Motion", 0.5f, 0.75f, 0.2f, 3, 0.6666667f, 0.2f, 0.8f, 0.5f, 1, 2},
        {"High Wabber", 0.5f, 1.0f, 0.4f, 7, 1.0f, 0.6f, 0.6f, 0.5f, 1, 2},
    };
    ASSERT_EQ(params.FactoryProgramCount(), 6);
    // Index 6 is one past the last program and yields a null name.
    EXPECT_EQ(params.FactoryProgramName(6), nullptr);
    for (int i = 0; i < 6; ++i) {
        const Row& r = rows[i];
        EXPECT_STREQ(params.FactoryProgramName(i), r.name) << "case " << r.name;
        ASSERT_EQ(params.LoadFactoryProgram(i), S_OK);
        const PhaserProgram q = prog();
        // Every program stores gain 0.5, which the Gain text maps to (0.5 - 0.5) x 30 = 0.0.
        EXPECT_EQ(q.gain, 0.5f) << "case " << r.name;
        EXPECT_EQ(q.mix, r.mix) << "case " << r.name;
        EXPECT_EQ(q.frequency, r.frequency) << "case " << r.name;
        EXPECT_EQ(q.notch, r.notch) << "case " << r.name;
        EXPECT_EQ(q.stages, r.stages) << "case " << r.name;
        EXPECT_EQ(q.speed, r.speed) << "case " << r.name;
        EXPECT_EQ(q.freqInt, r.freqInt) << "case " << r.name;
        EXPECT_EQ(q.notchInt, r.notchInt) << "case " << r.name;
        EXPECT_EQ(q.phase, r.phase) << "case " << r.name;
        EXPECT_EQ(q.output, r.output) << "case " << r.name;
        EXPECT_EQ(q.shape, r.shape) << "case " << r.name;
        // Every text is printf of the mapping of the stored word.
        struct Text {
            Format format;
            const char* fmt;
            double value;
        } texts[] = {
            {&IPhaserParams::FormatGain, "%2.1f", (q.gain - 0.5) * 30.0},
            {&IPhaserParams::FormatMix, "%2.1f", q.mix * 100.0},
            {&IPhaserParams::FormatFrequency, "%2.1f", 100.0 * std::pow(16.0, q.frequency)},
            {&IPhaserParams::FormatNotch, "%2.1f", q.notch * 100.0},
            {&IPhaserParams::FormatSpeed, "%1.2f", 0.25 * std::pow(8.0, q.speed)},
            {&IPhaserParams::FormatFreqInt, "%2.1f", q.freqInt * 100.0},
            {&IPhaserParams::FormatNotchInt, "%2.1f", q.notchInt * 100.0},
            {&IPhaserParams::FormatPhase, "%2.1f", q.phase * 180.0},
        };
        // For (Default), frequency 0.5 gives 100 x 16^0.5 = 400.0, speed 1/3 gives 0.25 x 8^(1/3)
        // = 0.50, and phase 0.5 gives 90.0.
        for (const Text& t : texts) {
            char got[kParamTextChars] = "", want[kParamTextChars];
            // The expected text uses the same format and mapping in double, so the check holds
            // only if the params format the stored float the same way.
            snprintf(want, sizeof want, t.fmt, t.value);
            EXPECT_EQ((p->*t.format)(got), S_OK);
            EXPECT_STREQ(got, want) << "case " << r.name;
        }
    }
    // Program 2 worked through: 100 x 16^0.6462407 = 600.0, and 0.25 x 8^0.5 = 0.7071, printed as
    // 0.71.
    params.LoadFactoryProgram(2);
    char buffer[kParamTextChars];
    p->FormatFrequency(buffer);
    EXPECT_STREQ(buffer, "600.0");
    p->FormatSpeed(buffer);
    EXPECT_STREQ(buffer, "0.71");
}

TEST_F(PhaserParamsTest, TypedTextsStoreTheInverseMapping) {
    struct Case {
        const char* name;
        Parse parse;
        Get get;
        const char* text;
        float stored;
    } cases[] = {
        {"gain -20", &IPhaserParams::ParseGain, &IPhaserParams::GetGain, "-20", 0.0f},
        {"gain 20", &IPhaserParams::ParseGain, &IPhaserParams::GetGain, "20", 1.0f},
        {"gain 6", &IPhaserParams::ParseGain, &IPhaserParams::GetGain, "6",
         static_cast<float>(6.0 / 30 + 0.5)},
        {"frequency 0", &IPhaserParams::ParseFrequency, &IPhaserParams::GetFrequency, "0", 0.0f},
        {"frequency -5", &IPhaserParams::ParseFrequency, &IPhaserParams::GetFrequency, "-5", 0.0f},
        {"frequency 3200", &IPhaserParams::ParseFrequency, &IPhaserParams::GetFrequency, "3200", 1.0f},
        {"frequency 800", &IPhaserParams::ParseFrequency, &IPhaserParams::GetFrequency, "800",
         static_cast<float>(std::log(8.0) / std::log(16.0))},
        {"speed 1", &IPhaserParams::ParseSpeed, &IPhaserParams::GetSpeed, "1",
         static_cast<float>(std::log(4.0) / std::log(8.0))},
        {"speed 0", &IPhaserParams::ParseSpeed, &IPhaserParams::GetSpeed, "0", 0.0f},
        {"mix 25", &IPhaserParams::ParseMix, &IPhaserParams::GetMix, "25", 0.25f},
        {"notch int 150", &IPhaserParams::ParseNotchInt, &IPhaserParams::GetNotchInt, "150", 1.0f},
        {"phase 45", &IPhaserParams::ParsePhase, &IPhaserParams::GetPhase, "45", 0.25f},
        {"phase abc keeps 0.5", &IPhaserParams::ParsePhase, &IPhaserParams::GetPhase, "abc", 0.5f},
    };
    // Parsing inverts the mapping and clamps to 0..1: gain -20 gives -20/30 + 0.5 = -0.17, stored
    // as 0; frequency 3200 gives log16(32) = 1.25, stored as 1; frequency 800 gives log16(8) =
    // 0.75; speed 1 gives log8(4) = 2/3; notch int 150 gives 1.5, stored as 1.
    for (const Case& c : cases) {
        // Reloaded per case so each parse starts from program 0, and the abc case can show that an
        // unparsable text keeps the default Phase of 0.5.
        params.LoadFactoryProgram(0);
        EXPECT_EQ((p->*c.parse)(c.text), S_OK) << "case " << c.name;
        float v = -1;
        EXPECT_EQ((p->*c.get)(&v), S_OK);
        // A tolerance, since the expected values come from double arithmetic rounded to float.
        EXPECT_NEAR(v, c.stored, 1e-6) << "case " << c.name;
    }
}

TEST_F(PhaserParamsTest, ControllersReachTheirGroupsAndNotifyTheirControls) {
    // The window collects commands; each case expects exactly one command whose WPARAM is the
    // control of the written group, or none at all.
    MessageWindow window;
    ASSERT_EQ(p->RegisterEditorWindow(window.hwnd, 32700), S_OK);
    struct Case {
        const char* name;
        int controller, data;
        int stages, shape, output; // -1: not looked at
        int control;
    } cases[] = {
        {"stages 127", 4, 127, 7, -1, -1, 1004}, {"stages 0", 4, 0, 0, -1, -1, 1004},
        {"stages 64", 4, 64, 4, -1, -1, 1004},   {"shape 127", 10, 127, -1, 2, -1, 1009},
        {"shape 42", 10, 42, -1, 0, -1, 1009},   {"output 63", 9, 63, -1, -1, 0, 1010},
        {"output 64", 9, 64, -1, -1, 1, 1010},   {"gain 127", 0, 127, -1, -1, -1, 1000},
        {"phase 0", 8, 0, -1, -1, -1, 1008},     {"ignored 11", 11, 127, 3, 1, 0, 0},
    };
    for (const Case& c : cases) {
        params.LoadFactoryProgram(0);
        // Drains the commands caused by the load so only the controller write's command is
        // compared.
        window.commands();
        // Data is scaled to 0..1: stages 64/127 lands on 4, shape 42/127 still lands on 0, and
        // Output switches between 63 and 64.
        EXPECT_EQ(p->SetMidiController(c.controller, c.data / 127.0f), S_OK) << "case " << c.name;
        const PhaserProgram q = prog();
        if (c.stages >= 0) {
            EXPECT_EQ(q.stages, c.stages) << "case " << c.name;
        }
        if (c.shape >= 0) {
            EXPECT_EQ(q.shape, c.shape) << "case " << c.name;
        }
        if (c.output >= 0) {
            EXPECT_EQ(q.output, static_cast<uint32_t>(c.output)) << "case " << c.name;
        }
        const std::vector<WPARAM> got = window.commands();
        // Controller 11 reaches no group: program 0's stages 3, shape 1 and output 0 stay, and no
        // command arrives.
        if (c.control == 0) {
            EXPECT_TRUE(got.empty()) << "case " << c.name;
        } else {
            EXPECT_EQ(got, std::vector<WPARAM>{static_cast<WPARAM>(c.control)}) << "case " << c.name;
        }
    }
    // The gain 127 case was undone by the next load, so program 0's 0.5 is what remains.
    PhaserProgram q = prog();
    EXPECT_EQ(q.gain, 0.5f);
}

TEST_F(PhaserParamsTest, SentBytesFollowTheEncodings) {
    // Channel 3 is recorded, so every sent word starts with the status byte 0xB3.
    LoopbackMidi& midi = recordMidi(3);
    struct Case {
        const char* name;
        int stages, shape;
        BYTE output;
        float mix;
        int controller, data;
    } cases[] = {
        {"stages 7", 7, 0, 0, 0.5f, 4, 119}, {"stages 0", 0, 0, 0, 0.5f, 4, 7},
        {"shape 0", 0, 0, 0, 0.5f, 10, 21},  {"shape 1", 0, 1, 0, 0.5f, 10, 63},
        {"shape 2", 0, 2, 0, 0.5f, 10, 105}, {"output on", 0, 0, 1, 0.5f, 9, 127},
        {"output off", 0, 0, 0, 0.5f, 9, 0}, {"mix 0.999", 0, 0, 0, 0.999f, 1, 126},
    };
    // Encodings from the cases: stages s sends 7 + 16s (0 gives 7, 7 gives 119), shape h sends 21
    // + 42h, Output sends 0 or 127, and mix 0.999 x 127 = 126.87 sends 126.
    for (const Case& c : cases) {
        p->SetStages(c.stages);
        p->SetShape(c.shape);
        p->SetOutput(c.output);
        p->SetMix(c.mix);
        // Cleared after the setters so only what the Send call emits is counted.
        midi.sent.clear();
        switch (c.controller) {
        case 4:
            p->SendMidiStages();
            break;
        case 10:
            p->SendMidiShape();
            break;
        case 9:
            p->SendMidiOutput();
            break;
        // Controller 1 is the Mix case.
        default:
            p->SendMidiMix();
        }
        ASSERT_EQ(midi.sent.size(), 1u) << "case " << c.name;
        EXPECT_EQ(midi.sent[0],
                  0xB3u | (static_cast<uint32_t>(c.controller) << 8) | (static_cast<uint32_t>(c.data) << 16))
            << "case " << c.name;
    }
}

TEST_F(PhaserParamsTest, LoadClampsEveryWord) {
    struct Case {
        const char* name;
        int stages, shape;
        uint32_t output;
        float notch;
        int wantStages, wantShape;
        uint32_t wantOutput;
        float wantNotch;
    } cases[] = {
        {"stages 12", 12, 1, 0, 0.2f, 7, 1, 0, 0.2f},
        {"stages -4", -4, 1, 0, 0.2f, 0, 1, 0, 0.2f},
        {"shape -1", 3, -1, 0, 0.2f, 3, 0, 0, 0.2f},
        {"shape 9", 3, 9, 0, 0.2f, 3, 2, 0, 0.2f},
        {"output byte 5", 3, 1, 5, 0.2f, 3, 1, 1, 0.2f},
        {"output high bytes", 3, 1, 0xABCD0000u, 0.2f, 3, 1, 0, 0.2f},
        {"notch NaN", 3, 1, 0, std::nanf(""), 3, 1, 0, 0.0f},
        {"notch 7", 3, 1, 0, 7.0f, 3, 1, 0, 1.0f},
    };
    // The cases expect SetProgram to clamp stages to 0..7 and shape to 0..2. Output 5 becomes 1
    // and 0xABCD0000 becomes 0. A NaN notch becomes 0, and a notch of 7 becomes 1.
    for (const Case& c : cases) {
        // Starts from preset 0 so only the four words under test are out of range.
        PhaserProgram in = kPhaserPresets[0].program;
        in.stages = c.stages;
        in.shape = c.shape;
        in.output = c.output;
        in.notch = c.notch;
        EXPECT_EQ(p->SetProgram(&in), S_OK) << "case " << c.name;
        const PhaserProgram q = prog();
        EXPECT_EQ(q.stages, c.wantStages) << "case " << c.name;
        EXPECT_EQ(q.shape, c.wantShape) << "case " << c.name;
        EXPECT_EQ(q.output, c.wantOutput) << "case " << c.name;
        EXPECT_EQ(q.notch, c.wantNotch) << "case " << c.name;
    }
}
