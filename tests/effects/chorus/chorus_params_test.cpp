// The chorus's parameter object through its interface and its block routine: slots, factory
// programs and their texts, typed values and controllers from the formulas, SetProgram clamping,
// MIDI data, the tail after the end of the stream against the rule written out here, and a new
// stream's sweep depth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "chorus_interface.h"
#include "chorus_model.h"
#include "chorus_params.h"
#include "descriptor.h"
#include "midi_out.h"
#include "param_interface.h"
#include "params_test_support.h"
#include "wave_formats.h"

using namespace paramtest;

namespace {

class ChorusParamsTest : public paramtest::EffectParamsTest<ChorusParams, IChorusParams, ChorusProgram> {
protected:
    IChorusParams* f = face;
    uint32_t word(int w) {
        uint32_t words[8];
        f->GetProgram(words);
        return words[w];
    }
};

// The tail: the longest voice's deepest read, floor(base + 1.0046 depth) + 1 frames (the longest
// base delay b, 1.1 b, 1.2 b, 1.3 b for one to four voices; 1.0046 the sine polynomial's peak
// rounded up), at most 60 s; none once a voice's gain is -60 dB or less.
long long expectedTail(const chorus_model::Values& v) {
    const double factor[4] = {1.0, 1.1, 1.2, 1.3};
    const double w = chorus_model::gain(v) * v.mix / std::sqrt(static_cast<double>(v.voices));
    if (w <= 0.001) return 0;
    const double reach =
        std::floor(factor[v.voices - 1] * chorus_model::baseDelay(v) + 1.0046 * chorus_model::modDepth(v)) +
        1;
    return static_cast<long long>(std::min(reach, 60 * v.fs));
}

} // namespace

TEST_F(ChorusParamsTest, GroupsSitAtTheirSlots) {
    const int first[] = {24, 29, 34, 39, 44, 49, 54, 57};
    expectGroupSlots(InterfaceLayout::A, first, 60);
}

TEST_F(ChorusParamsTest, FactoryProgramsAndTheirTexts) {
    struct Row {
        const char* name;
        const char* texts[6]; // gain, mix, speed, depth, delay, width
        int voices;
        BYTE output;
    } rows[] = {
        {"(Default)", {"0.0", "50.0", "0.25", "50.0", "10.0", "50.0"}, 2, 0},
        {"Rich Voice", {"0.0", "50.0", "0.20", "40.0", "10.0", "50.0"}, 2, 1},
        {"Soft Git", {"0.0", "70.0", "0.15", "80.0", "25.0", "70.0"}, 3, 1},
        {"Detune", {"0.0", "100.0", "1.00", "100.0", "10.0", "50.0"}, 1, 0},
        {"Sparkle", {"0.0", "60.0", "0.50", "25.0", "150.0", "50.0"}, 3, 0},
    };
    using P = IChorusParams;
    HRESULT(STDMETHODCALLTYPE P::*formats[6])
    (char*) = {&P::FormatGain,  &P::FormatMix,   &P::FormatSpeed,
               &P::FormatDepth, &P::FormatDelay, &P::FormatWidth};
    ExpectFactoryPrograms(
        params, rows, [&](int k) { return FormattedText(f, formats[k]); },
        [&](const Row& r) {
            int voices = 9;
            f->GetVoices(&voices);
            EXPECT_EQ(voices, r.voices) << "case " << r.name;
            BYTE b = 9;
            f->GetOutput(&b);
            EXPECT_EQ(b, r.output) << "case " << r.name;
        });
    // "Soft Git" keeps its stored Voices 4 in the table and loads as four voices.
    const auto* stored = static_cast<const ChorusProgram*>(params.FactoryProgramData(2));
    EXPECT_EQ(stored->voices, 4);
}

// The edge list: typed texts, controllers and setters, each against the inverse formula.
TEST_F(ChorusParamsTest, TypedTextsControllersAndSetters) {
    using P = IChorusParams;
    struct Case {
        const char* name;
        HRESULT (STDMETHODCALLTYPE P::*parse)(const char*);
        int word;
        const char* text;
        float expected;
    } texts[] = {
        {"delay 200", &P::ParseDelay, 4, "200", 1.0f},
        {"delay 5", &P::ParseDelay, 4, "5", 0.0f},
        {"delay 150", &P::ParseDelay, 4, "150", static_cast<float>((150.0 - 10) / 190)},
        {"delay abc", &P::ParseDelay, 4, "abc", 0.0f},
        {"speed 1", &P::ParseSpeed, 2, "1", 1.0f},
        {"speed 0.125", &P::ParseSpeed, 2, "0.125", 0.0f},
        {"speed 0.5", &P::ParseSpeed, 2, "0.5", static_cast<float>(std::log(8 * 0.5) / std::log(8.0))},
        {"speed 0", &P::ParseSpeed, 2, "0", 0.0f},
        {"gain -6", &P::ParseGain, 0, "-6", static_cast<float>(-6.0 / 30 + 0.5)},
        {"mix 25", &P::ParseMix, 1, "25", 0.25f},
        {"depth 120", &P::ParseDepth, 3, "120", 1.0f},
        {"width 10", &P::ParseWidth, 5, "10", 0.1f},
    };
    for (const Case& c : texts) {
        ASSERT_EQ(params.LoadFactoryProgram(0), S_OK);
        EXPECT_EQ((f->*c.parse)(c.text), S_OK) << "case " << c.name;
        float v;
        const uint32_t bits = word(c.word);
        memcpy(&v, &bits, 4);
        EXPECT_FLOAT_EQ(v, c.expected) << "case " << c.name;
    }

    // Voices: controller 6 takes floor(4 v), 4 as 3; the setter clamps to 0..3.
    struct Choice {
        const char* name;
        int controller; // -1: SetVoices(value)
        float value;
        int expected;
    } choices[] = {
        {"controller 6 data 127", 6, 127 / 127.0f, 3},
        {"controller 6 data 31", 6, 31 / 127.0f, 0},
        {"controller 6 data 64", 6, 64 / 127.0f, 2},
        {"SetVoices 9", -1, 9, 3},
        {"SetVoices -2", -1, -2, 0},
        {"SetVoices 1", -1, 1, 1},
    };
    for (const Choice& c : choices) {
        f->SetVoices(1 - (c.expected & 1)); // a different value before
        c.controller < 0 ? f->SetVoices(static_cast<int>(c.value))
                         : f->SetMidiController(c.controller, c.value);
        EXPECT_EQ(static_cast<int>(word(6)), c.expected) << "case " << c.name;
    }

    // Output: the whole word holds 0 or 1, whatever the argument.
    for (BYTE b : {BYTE{2}, BYTE{0x80}, BYTE{0}, BYTE{1}}) {
        f->SetOutput(b);
        EXPECT_EQ(word(7), b ? 1u : 0u) << "case SetOutput(" << int(b) << ")";
    }
    f->SetMidiController(7, 0.6f);
    EXPECT_EQ(word(7), 1u) << "case controller 7 above one half";
    f->SetMidiController(7, 0.5f);
    EXPECT_EQ(word(7), 0u) << "case controller 7 at one half";

    // Continuous setters clamp, NaN to 0; the same value again leaves the flags.
    f->SetWidth(kNaN);
    EXPECT_EQ(prog().width, 0.0f);
    f->SetWidth(3.0f);
    EXPECT_EQ(prog().width, 1.0f);
    ChorusProgram snapshot;
    params.SnapshotProgram(&snapshot);
    params.ClearDirty();
    f->SetWidth(1.0f);
    f->SetVoices(prog().voices);
    EXPECT_FALSE(params.IsChanged());
    EXPECT_FALSE(params.IsDirty());
}

TEST_F(ChorusParamsTest, LoadedProgramsAreClamped) {
    ChorusProgram p{kNaN, -1.0f, 2.0f, 0.5f, 0.25f, 1.5f, 7, 5, {9, 9, 9}};
    f->SetProgram(&p);
    // Output 5 loads as stereo, the other bytes of its word zero.
    ExpectProgramWords(prog(), ChorusProgram{0.0f, 0.0f, 1.0f, 0.5f, 0.25f, 1.0f, 3, 1, {0, 0, 0}});
    p.voices = -4;
    p.output = 0;
    f->SetProgram(&p);
    EXPECT_EQ(prog().voices, 0);
    EXPECT_EQ(word(7), 0u);
}

TEST_F(ChorusParamsTest, ControllersNotifyTheirControls) {
    MessageWindow w;
    ASSERT_EQ(f->RegisterEditorWindow(w.hwnd, 32700), S_OK);
    w.commands();
    const float values[8] = {1.0f, 0.25f, 0.75f, 0.0f, 0.5f, 0.125f, 1.0f, 1.0f};
    for (int controller = 0; controller < 8; ++controller) {
        EXPECT_EQ(f->SetMidiController(controller, values[controller]), S_OK);
        EXPECT_EQ(w.commands(), std::vector<WPARAM>{static_cast<WPARAM>(1000 + controller)})
            << "case controller " << controller;
        if (controller < 6) {
            float v;
            const uint32_t bits = word(controller);
            memcpy(&v, &bits, 4);
            EXPECT_EQ(v, values[controller]) << "case controller " << controller;
        }
    }
    expectControllersMoveNothing(w, {8}, 0.3f);
}

TEST_F(ChorusParamsTest, SendMidiValues) {
    LoopbackMidi& midi = recordMidi(2);
    std::vector<uint32_t> expected;
    for (int voices = 0; voices < 4; ++voices) {
        f->SetVoices(voices);
        f->SendMidiVoices();
        expected.push_back(ControlChangeMessage(2, 6, static_cast<int>((0.125 + 0.25 * voices) * 127)));
    }
    f->SetDelay(0.999f);
    f->SendMidiDelay();
    expected.push_back(ControlChangeMessage(2, 4, static_cast<int>(0.999f * 127)));
    f->SetOutput(1);
    f->SendMidiOutput();
    f->SetOutput(0);
    f->SendMidiOutput();
    expected.push_back(ControlChangeMessage(2, 7, 127));
    expected.push_back(ControlChangeMessage(2, 7, 0));
    EXPECT_EQ(midi.sent, expected);
    EXPECT_EQ(midi.sent[2], ControlChangeMessage(2, 6, 79)) << "three voices send 79";
}

// Frames after the end of the stream, by tail calls, per program and rate; a second end of stream
// after a flush rings again.
TEST_F(ChorusParamsTest, TailAfterTheEndOfTheStream) {
    for (DWORD rate : {8000u, 44100u, 192000u})
        for (int i = 0; i < 5; ++i) {
            ASSERT_EQ(params.LoadFactoryProgram(i), S_OK);
            const long long expected = expectedTail(chorus_model::FromProgram(prog(), rate));
            if (rate == 44100 && i == 0) {
                EXPECT_EQ(expected, 668) << "floor(1.2 * 441 + 1.0046 * 137.8) + 1 frames";
            }
            ASSERT_NO_FATAL_FAILURE(paramtest::ExpectTailAfterEnd(
                params, floatFormat(rate, 1), floatFormat(rate, 2), expected,
                "case program " + std::to_string(i) + " rate " + std::to_string(rate),
                [&] { f->SetDelay(1.0f); }, // a change inside the tail
                [&] { ASSERT_EQ(params.LoadFactoryProgram(i), S_OK); }));
        }
    params.SetWaveFormat(nullptr, 0);
    params.SetWaveFormat(nullptr, 1);
}

// Every factory program, at three rates: the stream and its tail against the naive model fed the
// same input and then silence. The model's last non-zero frame is the latest echo of the stream's
// last input; the tail reaches it, so no echo is cut.
TEST_F(ChorusParamsTest, TailPlaysEveryEchoOfTheLastInput) {
    for (DWORD rate : {8000u, 44100u, 96000u})
        for (int i = 0; i < params.FactoryProgramCount(); ++i) {
            ASSERT_EQ(params.LoadFactoryProgram(i), S_OK);
            const std::string name =
                std::string("case ") + params.FactoryProgramName(i) + " rate " + std::to_string(rate);
            WAVEFORMATEX in = floatFormat(rate, 1), out = floatFormat(rate, 2);
            params.SetWaveFormat(&in, 0);
            params.SetWaveFormat(&out, 1);
            ASSERT_EQ(params.PrepareDsp(&in, &out), S_OK) << name;
            // Half a second of noise, the last frame a click.
            const int frames = static_cast<int>(rate / 2);
            std::vector<float> input(frames);
            uint32_t seed = 12345u + i;
            for (float& x : input) {
                seed = seed * 1664525u + 1013904223u;
                x = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
            }
            input.back() = 1.0f;
            std::vector<float> output;
            std::vector<float> block(2 * 4096);
            for (int done = 0; done < frames; done += 4096) {
                int inFrames = std::min(4096, frames - done), outFrames = 4096;
                ASSERT_EQ(params.Process(0, input.data() + done, &inFrames, block.data(), &outFrames), 0)
                    << name;
                output.insert(output.end(), block.begin(), block.begin() + 2 * outFrames);
            }
            for (int result = 0, calls = 0; result != 1 && calls < 10000; ++calls) {
                int room = 512;
                result = params.Process(2, nullptr, nullptr, block.data(), &room);
                ASSERT_GE(result, 0) << name;
                output.insert(output.end(), block.begin(), block.begin() + 2 * room);
            }
            params.ReleaseDsp();
            const int delivered = static_cast<int>(output.size() / 2);

            chorus_model::Model model(chorus_model::FromProgram(prog(), rate));
            const int horizon = frames + static_cast<int>(rate * 0.3);
            int lastEcho = -1, bad = 0;
            for (int n = 0; n < horizon; ++n) {
                const double x = n < frames ? input[n] : 0.0;
                double y[2];
                model.step(x, x, 2, y);
                for (int c = 0; c < 2; ++c) {
                    if (y[c] != 0.0) lastEcho = n;
                    if (n < delivered && bad < 5 &&
                        std::fabs(output[2 * static_cast<size_t>(n) + c] - y[c]) >
                            1e-5 * (1 + std::fabs(y[c]))) {
                        ++bad;
                        ADD_FAILURE() << name << " frame " << n << " ch " << c << ": "
                                      << output[2 * static_cast<size_t>(n) + c] << ", expected " << y[c];
                    }
                }
            }
            EXPECT_GT(lastEcho, frames) << name << ": the model has echoes after the stream";
            EXPECT_GT(delivered, lastEcho)
                << name << ": " << delivered - frames << " frames of tail, the last echo at +"
                << lastEcho - (frames - 1);
        }
    params.SetWaveFormat(nullptr, 0);
    params.SetWaveFormat(nullptr, 1);
}

// A stream at 8 kHz after one at 192 kHz: every LFO starts with the new stream's depth.
TEST_F(ChorusParamsTest, NewStreamTakesItsOwnDepth) {
    ASSERT_EQ(params.LoadFactoryProgram(2), S_OK);
    const ChorusProgram p = prog();
    for (DWORD rate : {192000u, 8000u}) {
        WAVEFORMATEX in = floatFormat(rate, 2), out = floatFormat(rate, 2);
        params.SetWaveFormat(&in, 0);
        params.SetWaveFormat(&out, 1);
        ASSERT_EQ(params.PrepareDsp(&in, &out), S_OK);
        const double depth = Derive(p, rate).modDepth;
        EXPECT_EQ(params.dsp().channelLfo(0, 0).signedDepth, depth) << "case rate " << rate;
        EXPECT_EQ(params.dsp().pannedLfo(1).signedDepth, depth) << "case rate " << rate;
        std::vector<float> input(2 * 4096, 0.25f), output(2 * 4096);
        for (int k = 0; k < 20; ++k) {
            int inFrames = 4096, outFrames = 4096;
            ASSERT_EQ(params.Process(1, input.data(), &inFrames, output.data(), &outFrames), 0);
        }
        params.ReleaseDsp();
    }
    params.SetWaveFormat(nullptr, 0);
    params.SetWaveFormat(nullptr, 1);
}
