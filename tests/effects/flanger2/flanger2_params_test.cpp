// The second flanger's parameter object through its interface and its block routine: slots in
// layout C, the factory program and its texts, typed values from the inverse formulas, the LowPass
// display limited by the input's rate, the switch bytes of word 8, SetProgram clamping, and the
// tail after the end of the stream against the rule written out in the test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "descriptor.h"
#include "flanger2_interface.h"
#include "flanger2_model.h"
#include "flanger2_params.h"
#include "param_interface.h"
#include "params_test_support.h"
#include "wave_formats.h"

using namespace paramtest;

namespace {

// Fixture over the shared parameter harness; f is the interface the harness provides, used through
// member pointers in the tables below.
class AmbrotFlangerParamsTest
    : public paramtest::EffectParamsTest<AmbrotFlangerParams, IAmbrotFlangerParams, AmbrotFlangerProgram> {
protected:
    IAmbrotFlangerParams* f = face;
    // Both format slots, 0 and 1, go back to nothing connected, so a rate set by the LowPass or
    // tail tests does not stay after them.
    void TearDown() override {
        params.SetWaveFormat(nullptr, 0);
        params.SetWaveFormat(nullptr, 1);
    }
};

using P = IAmbrotFlangerParams;

} // namespace

TEST_F(AmbrotFlangerParamsTest, GroupsSitAtTheirSlotsInLayoutC) {
    // The groups' first slots step by four up to 53, then by two.
    const int first[] = {21, 25, 29, 33, 37, 41, 45, 49, 53, 55, 57};
    expectGroupSlots(InterfaceLayout::C, first, 59);
    // The last slot of the view is the interface's last operation.
    void** table = *reinterpret_cast<void***>(params.privateInterface());
    int shape = 9;
    using GetShape = HRESULT(STDMETHODCALLTYPE*)(void*, int*);
    EXPECT_EQ(reinterpret_cast<GetShape>(table[57])(params.privateInterface(), &shape), S_OK);
    EXPECT_EQ(shape, 0);
    EXPECT_FALSE(kAmbrotFlanger.midi);
}

TEST_F(AmbrotFlangerParamsTest, FactoryProgramAndItsTexts) {
    ASSERT_EQ(params.FactoryProgramCount(), 1);
    EXPECT_STREQ(params.FactoryProgramName(0), "(Default)");
    struct Case {
        HRESULT (STDMETHODCALLTYPE P::*format)(char*);
        const char* text;
    } cases[] = {
        {&P::FormatGain, "0.0"},         {&P::FormatMix, "50.0"},     {&P::FormatSpeed, "0.50"},
        {&P::FormatDelay, "1.00"},       {&P::FormatFeedback, "0.0"}, {&P::FormatLowPass, "2.8"},
        {&P::FormatDistortion, "100.0"}, {&P::FormatPhase, "0.0"},
    };
    // Each format operation writes the factory value's text into a buffer of kParamTextChars.
    for (const Case& c : cases) {
        char buffer[kParamTextChars] = "";
        EXPECT_EQ((f->*c.format)(buffer), S_OK);
        EXPECT_STREQ(buffer, c.text);
    }
    const AmbrotFlangerProgram p = prog();
    // The factory program leaves all four switch bytes of the mode word at zero.
    EXPECT_EQ(memcmp(p.mode, "\0\0\0\0", 4), 0);
    EXPECT_EQ(p.lfoShape, 0);
}

TEST_F(AmbrotFlangerParamsTest, TypedTextsAndTheLowPassLimit) {
    struct Case {
        const char* name;
        HRESULT (STDMETHODCALLTYPE P::*parse)(const char*);
        HRESULT (STDMETHODCALLTYPE P::*get)(float*);
        const char* text;
        float expected;
    } cases[] = {
        {"lowpass 8", &P::ParseLowPass, &P::GetLowPass, "8", 1.0f},
        {"lowpass 0.5", &P::ParseLowPass, &P::GetLowPass, "0.5", 0.0f},
        {"lowpass 2", &P::ParseLowPass, &P::GetLowPass, "2",
         static_cast<float>(std::log(2.0) / std::log(8.0))},
        {"lowpass 0", &P::ParseLowPass, &P::GetLowPass, "0", 0.0f},
        {"lowpass -3", &P::ParseLowPass, &P::GetLowPass, "-3", 0.0f},
        {"lowpass text", &P::ParseLowPass, &P::GetLowPass, "high", 0.5f},
        {"distortion 50", &P::ParseDistortion, &P::GetDistortion, "50", 0.5f},
        {"feedback -50", &P::ParseFeedback, &P::GetFeedback, "-50", 0.25f},
        {"feedback 100", &P::ParseFeedback, &P::GetFeedback, "100", 1.0f},
        {"speed 1", &P::ParseSpeed, &P::GetSpeed, "1", static_cast<float>(std::log(4.0) / std::log(8.0))},
        {"delay 2", &P::ParseDelay, &P::GetDelay, "2", static_cast<float>((2 - 0.5) * 0.4)},
        {"phase 45", &P::ParsePhase, &P::GetPhase, "45", 0.25f},
        {"gain 6", &P::ParseGain, &P::GetGain, "6", static_cast<float>(6.0 / 30 + 0.5)},
    };
    // LowPass is reset to 0.5 before every case, so the unparsable "high" shows up as 0.5 after an
    // S_OK return. The expected words come from the inverse formulas: 2 kHz gives log8(2) = 1/3,
    // feedback -50 gives 0.25 on the -100..100 range, delay 2 ms gives (2 - 0.5) * 0.4 = 0.6, gain
    // 6 dB gives 0.7, and speed 1 gives log8(4) = 2/3. Inputs at or below 1 kHz give 0.
    for (const Case& c : cases) {
        f->SetLowPass(0.5f);
        EXPECT_EQ((f->*c.parse)(c.text), S_OK) << "case " << c.name;
        float v = -1;
        (f->*c.get)(&v);
        EXPECT_FLOAT_EQ(v, c.expected) << "case " << c.name;
    }
    // The display follows the connected input's rate: min(8^x, fs / 2100).
    struct Limit {
        DWORD rate; // 0: nothing connected
        float lowPass;
        const char* text;
    } limits[] = {{0, 1.0f, "8.0"}, {8000, 1.0f, "3.8"}, {8000, 0.5f, "2.8"}, {44100, 1.0f, "8.0"}};
    for (const Limit& l : limits) {
        WAVEFORMATEX in = floatFormat(l.rate, 1);
        // Rate 0 passes no format, so the display is not limited.
        params.SetWaveFormat(l.rate ? &in : nullptr, 0);
        f->SetLowPass(l.lowPass);
        char buffer[kParamTextChars] = "";
        f->FormatLowPass(buffer);
        EXPECT_STREQ(buffer, l.text) << "case rate " << l.rate << " lowpass " << l.lowPass;
    }
}

TEST_F(AmbrotFlangerParamsTest, SwitchesShareWordEightByteByByte) {
    paramtest::ExpectSwitchBytesOfTheModeWord<AmbrotFlangerProgram>(params, f, flanger2::kWordMode);
}

TEST_F(AmbrotFlangerParamsTest, LoadedProgramsAreClamped) {
    // The program holds NaN, values below 0 and above 1, a -0.0 word, switch bytes other than 0
    // and 1, and shape 2.
    AmbrotFlangerProgram p{kNaN, -1.0f, 2.0f, 0.5f, 0.25f, kNaN, 1.5f, -0.0f, {3, 200, 7, 9}, 2};
    f->SetProgram(&p);
    const AmbrotFlangerProgram got = prog();
    const float words[8] = {got.gain,     got.mix,     got.speed,      got.delay,
                            got.feedback, got.lowPass, got.distortion, got.phase};
    // NaN and negative words load as 0; 2.0 and 1.5 load as 1; words already in range stay as they
    // are.
    const float expected[8] = {0.0f, 0.0f, 1.0f, 0.5f, 0.25f, 0.0f, 1.0f, 0.0f};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(words[i], expected[i]) << "case word " << i;
    const uint8_t mode[4] = {1, 1, 0, 0};
    EXPECT_EQ(memcmp(got.mode, mode, 4), 0) << "case switch bytes to 0/1, bytes 2 and 3 zero";
    EXPECT_EQ(got.lfoShape, 1) << "case shape 2 loads as Sine";
    p.lfoShape = -4;
    f->SetProgram(&p);
    EXPECT_EQ(prog().lfoShape, 0) << "case a negative shape loads as Triangle";
}

// Frames after the end of the stream, by tail calls, per program and rate; a second end of stream
// (after a flush) rings again; a program change inside the tail does not restart it.
TEST_F(AmbrotFlangerParamsTest, TailAfterEveryEndOfTheStream) {
    // The feedback word maps -100..100 % onto 0..1, so 0.5 is no feedback, 0.9 is +80 % and 0.2 is
    // -60 %. Phase 0.5 and 1.0 are 90 and 180 degrees.
    struct Case {
        const char* name;
        float feedback, mix;
        BYTE fxPhase;
        float phase;
    } cases[] = {
        {"factory", 0.5f, 0.5f, 0, 0.0f},
        {"feedback +80 %", 0.9f, 0.5f, 0, 0.0f},
        {"feedback -60 %", 0.2f, 0.7f, 0, 0.5f},
        {"inverted", 0.9f, 0.5f, 1, 1.0f},
        {"dry", 0.9f, 0.0f, 0, 0.0f},
    };
    for (DWORD rate : {8000u, 44100u, 192000u})
        for (const Case& c : cases) {
            const std::string name = std::string(c.name) + " rate " + std::to_string(rate);
            ASSERT_EQ(params.LoadFactoryProgram(0), S_OK);
            f->SetFeedback(c.feedback);
            f->SetMix(c.mix);
            f->SetFxPhase(c.fxPhase);
            f->SetPhase(c.phase);
            const AmbrotFlangerProgram program = prog();
            // The expected count comes from the model's rule. For the factory at 44.1 kHz there is
            // no feedback, so needed = Dmax. With the 1.00 ms delay, base is 44.1, and adding
            // 1.0046 * 21.168 floors to 65. Adding 1, plus ceil(1.6 * 44100 / 2828) = 25 for the
            // 2.8 kHz cutoff, gives 91.
            const long long expected = flanger2_model::Tail(program, rate);
            if (rate == 44100 && c.feedback == 0.5f) {
                EXPECT_EQ(expected, 91) << "case " << name;
            }
            // The end of the stream is checked with a mono input and a stereo output at the case's
            // rate. The first callback changes mix and feedback partway through the tail; the
            // second restores the case's program.
            ASSERT_NO_FATAL_FAILURE(paramtest::ExpectTailAfterEnd(
                params, floatFormat(rate, 1), floatFormat(rate, 2), expected, "case " + name,
                [&] {
                    f->SetMix(0.9f);
                    f->SetFeedback(1.0f);
                },
                [&] { f->SetProgram(&program); }));
        }
}
