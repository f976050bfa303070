// The reverb's parameter object through its interface: slots, factory programs, texts from the
// formulas, the controller map, MIDI sends, hostile programs, and the tail through the block
// adapter.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "descriptor.h"
#include "midi_out.h"
#include "param_interface.h"
#include "params_test_support.h"
#include "reverb_interface.h"
#include "reverb_params.h"
#include "wave_formats.h"

using namespace paramtest;

namespace {

// Fixture over the reverb's parameter object; `r` is the same object seen through its
// IReverbParams interface, and `params` is used directly for factory programs, formats and
// processing.
class ReverbParamsTest : public paramtest::EffectParamsTest<ReverbParams, IReverbParams, ReverbProgram> {
protected:
    IReverbParams* r = face;
    // Prefills the buffer with "unset" so a format call that writes nothing shows up in the
    // comparison instead of leaving stale text.
    std::string text(HRESULT (STDMETHODCALLTYPE IReverbParams::*format)(char*)) {
        char buffer[kParamTextChars] = "unset";
        EXPECT_EQ((r->*format)(buffer), S_OK);
        return buffer;
    }
    // Streams `frames` stereo frames of a constant through the block adapter.
    void stream(int frames, int block, int mode = 1) {
        // Both buffers hold one block of interleaved stereo, and every input sample is the
        // constant 0.25.
        std::vector<float> in(2 * block, 0.25f), out(2 * block);
        for (int done = 0; done < frames; done += block) {
            // The last call takes only what is left: 3000 frames in blocks of 1024 go as 1024,
            // 1024, 952.
            int n = frames - done < block ? frames - done : block;
            int room = block;
            // `mode` goes only with the first call and 1 with every later one. `n` is the input
            // frame count and `room` the output room, both passed by pointer.
            ASSERT_EQ(params.Process(done == 0 ? mode : 1, in.data(), &n, out.data(), &room), 0);
            for (float v : out)
                ASSERT_TRUE(std::isfinite(v));
        }
    }
    // Frames the tail calls deliver until the routine reports the end; then one more call.
    long long drainTail(int block) { return paramtest::DrainTail(params, block); }
};

} // namespace

TEST_F(ReverbParamsTest, GroupsSitAtTheirSlots) {
    const int first[] = {24, 29, 34, 37, 42, 47, 52, 57};
    expectGroupSlots(InterfaceLayout::A, first, 60);
}

TEST_F(ReverbParamsTest, FactoryPrograms) {
    // clang-format off
    const struct Row {
        const char* name;
        ReverbProgram p;
        const char* time; // the Time text
    } rows[] = {
        {"(Default)",   {0.5f, 0.5f, 3, 0.18367347f, 0.5f, 0.5f, 0.5f, 0}, "1000"},
        {"Plate",       {0.5f, 0.4f, 0, 0.2244898f,  0.7f, 0.4f, 0.5f, 0}, "1200"},
        {"Ambience",    {0.5f, 0.6f, 3, 0.0f,        0.0f, 1.0f, 1.0f, 1}, "100"},
        {"Drum Room",   {0.5f, 0.3f, 1, 0.08163265f, 0.9f, 0.8f, 0.6f, 1}, "500"},
        {"Guitar Room", {0.5f, 0.3f, 2, 0.10204082f, 0.9f, 0.3f, 0.9f, 1}, "600"},
        {"Vocal Room",  {0.5f, 0.4f, 3, 0.2857143f,  0.6f, 0.6f, 0.7f, 1}, "1500"},
        {"Cathedral",   {0.5f, 0.5f, 5, 0.59183675f, 0.9f, 0.6f, 0.7f, 1}, "3000"},
    };
    // clang-format on
    ASSERT_EQ(params.FactoryProgramCount(), 7);
    // Index 7 is one past the seven programs, so no name comes back.
    EXPECT_EQ(params.FactoryProgramName(7), nullptr);
    for (int i = 0; i < 7; ++i) {
        EXPECT_STREQ(params.FactoryProgramName(i), rows[i].name);
        ASSERT_EQ(params.LoadFactoryProgram(i), S_OK);
        const ReverbProgram p = prog();
        // The comparison is byte for byte, so each field, including the integer ones, must match
        // exactly.
        EXPECT_EQ(memcmp(&p, &rows[i].p, sizeof p), 0) << "case " << rows[i].name;
        // The Time text is 100 + 4900 × word in ms: "(Default)" has 0.18367347, giving 100 + 900 =
        // 1000.
        EXPECT_EQ(text(&IReverbParams::FormatTime), rows[i].time) << "case " << rows[i].name;
        // Every factory gain word is 0.5, which is 0 dB under the gain mapping used below.
        EXPECT_EQ(text(&IReverbParams::FormatGain), "0.0") << "case " << rows[i].name;
    }
}

TEST_F(ReverbParamsTest, SettersTextsAndControllers) {
    MessageWindow w;
    ASSERT_EQ(r->RegisterEditorWindow(w.hwnd, 32700), S_OK);
    int type = -1;
    struct TypeCase {
        const char* name;
        int set;
        int expect;
    } types[] = {{"7", 7, 5}, {"-2", -2, 0}, {"INT_MIN", INT_MIN, 0}, {"3", 3, 3}};
    for (const TypeCase& c : types) {
        EXPECT_EQ(r->SetType(c.set), S_OK);
        r->GetType(&type);
        EXPECT_EQ(type, c.expect) << "case SetType " << c.name;
    }
    // Controller 2 at 1.0: floor(6) taken as 5; at 0.5: 3. Each notifies control 1002.
    for (float v : {1.0f, 0.5f}) {
        EXPECT_EQ(r->SetMidiController(2, v), S_OK);
        r->GetType(&type);
        EXPECT_EQ(type, v == 1.0f ? 5 : 3);
        // Each call to commands() returns the notifications since the last call, so exactly one
        // must arrive per controller move.
        EXPECT_EQ(w.commands(), std::vector<WPARAM>{1002});
    }
    EXPECT_EQ(r->SetTime(0.5f), S_OK);
    // Word 0.5 gives 100 + 2450 = 2550 ms.
    EXPECT_EQ(text(&IReverbParams::FormatTime), std::to_string(100 + 4900 / 2));
    float time = 0;
    struct ParseCase {
        const char* text;
        float expect;
    } parses[] = {{"1000", static_cast<float>(900.0 / 4900.0)}, {"50", 0.0f}, {"9999", 1.0f}};
    for (const ParseCase& c : parses) {
        EXPECT_EQ(r->ParseTime(c.text), S_OK);
        r->GetTime(&time);
        // The tolerance is one float step above the expected value.
        EXPECT_LE(std::fabs(time - c.expect), std::nextafter(c.expect, 2.0f) - c.expect) << "case " << c.text;
    }
    // The last parse left Time at 1.0, so the failed parse must keep that value.
    EXPECT_EQ(r->ParseTime("abc"), S_OK);
    r->GetTime(&time);
    EXPECT_EQ(time, 1.0f) << "a text that is no number changes nothing";
    // Gain text from dB, Mix from percent.
    EXPECT_EQ(r->ParseGain("-6"), S_OK);
    float gain = 0;
    r->GetGain(&gain);
    // The gain word is dB / 30 + 0.5, so −6 dB gives 0.3.
    EXPECT_FLOAT_EQ(gain, -6.0f / 30 + 0.5f);
    EXPECT_EQ(text(&IReverbParams::FormatGain), "-6.0");
    r->SetDamp(0.25f);
    EXPECT_EQ(text(&IReverbParams::FormatDamp), "25.0");

    // Controllers 0-7 reach words 0-7 and notify 1000-1007; 8 up change nothing.
    w.commands();
    // The commands() call just before drops the earlier notifications, so this loop sees only its
    // own.
    for (int c = 0; c < 8; ++c) {
        // Controller 2 is set to 0 so Type lands at 0. Every other word is driven to 1, which the
        // expected program below mirrors.
        EXPECT_EQ(r->SetMidiController(c, c == 2 ? 0.0f : 1.0f), S_OK);
        EXPECT_EQ(w.commands(), std::vector<WPARAM>{static_cast<WPARAM>(1000 + c)})
            << "case controller " << c;
    }
    const ReverbProgram all = prog();
    const ReverbProgram expect{1.0f, 1.0f, 0, 1.0f, 1.0f, 1.0f, 1.0f, 1};
    EXPECT_EQ(memcmp(&all, &expect, sizeof all), 0);
    expectControllersMoveNothing(w, {8, 9, 100, 127, 128, -1}, 0.0f);
}

TEST_F(ReverbParamsTest, SendMidiValues) {
    LoopbackMidi& midi = recordMidi(0);
    r->SetType(3);
    r->SendMidiType(); // (3 + 0.5) / 6 * 127 = 74.08
    r->SetType(4);
    r->SendMidiType(); // 95.25
    r->SetOutput(1);
    // Output 1 goes out as value 127 on controller 7.
    r->SendMidiOutput();
    r->SetTime(0.5f);
    r->SendMidiTime(); // 63.5
    // The sent values are truncated, not rounded: 74.08 becomes 74 and 63.5 becomes 63.
    const std::vector<uint32_t> expected = {ControlChangeMessage(0, 2, 74), ControlChangeMessage(0, 2, 95),
                                            ControlChangeMessage(0, 7, 127), ControlChangeMessage(0, 3, 63)};
    EXPECT_EQ(midi.sent, expected);
}

TEST_F(ReverbParamsTest, HostileProgramsAreClampedAndStreamFinite) {
    // Both formats are set before PrepareDsp so the streaming below has a prepared processor.
    WAVEFORMATEX in = floatFormat(44100, 2), out = floatFormat(44100, 2);
    params.SetWaveFormat(&in, 0);
    params.SetWaveFormat(&out, 1);
    ASSERT_EQ(params.PrepareDsp(&in, &out), S_OK);
    struct Case {
        const char* name;
        ReverbProgram p;
        ReverbProgram expect;
    } cases[] = {
        {"type 1000, NaN", {kNaN, kNaN, 1000, kNaN, kNaN, kNaN, kNaN, 0x100}, {0, 0, 5, 0, 0, 0, 0, 0}},
        {"type -1, infinite", {kInf, -kInf, -1, kInf, -kInf, kInf, -kInf, 0x42}, {1, 0, 0, 1, 0, 1, 0, 1}},
        {"type INT_MIN",
         {2.0f, -2.0f, INT_MIN, 0.5f, 0.5f, 0.5f, 0.5f, 0xFFFFFFFF},
         {1, 0, 0, 0.5f, 0.5f, 0.5f, 0.5f, 1}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(r->SetProgram(&c.p), S_OK);
        const ReverbProgram q = prog();
        EXPECT_EQ(memcmp(&q, &c.expect, sizeof q), 0) << "case " << c.name;
        // After each clamped program, 4096 frames must come out finite.
        stream(4096, 512);
    }
    params.ReleaseDsp();
}

TEST_F(ReverbParamsTest, TailOfEveryProgramAndAgainAfterASeek) {
    const DWORD rates[] = {44100, 8000, 384000};
    for (DWORD rate : rates)
        for (int i = 0; i < 7; ++i) {
            ASSERT_EQ(params.LoadFactoryProgram(i), S_OK);
            WAVEFORMATEX in = floatFormat(rate, 2), out = floatFormat(rate, 2);
            params.SetWaveFormat(&in, 0);
            params.SetWaveFormat(&out, 1);
            ASSERT_EQ(params.PrepareDsp(&in, &out), S_OK);
            // The expected tail is the program's Time in frames: "(Default)" at 1000 ms and 44100
            // Hz gives 44100, and "Plate" at 1200 ms and 8000 Hz gives 9600.
            const float ms = 100.0f + 4900.0f * kReverbPresets[i].program.time;
            const long long expected =
                static_cast<long long>(std::trunc(rate * static_cast<double>(ms) / 1000));
            // The first call goes with mode 0.
            stream(3000, 1024, 0);
            EXPECT_EQ(drainTail(4096), expected) << "case " << kReverbPresets[i].name << " rate " << rate;
            // A seek: new blocks after the end of stream, then a second end.
            stream(700, 333, 0);
            EXPECT_EQ(drainTail(1000), expected) << "case second end " << kReverbPresets[i].name;
            // DSP is released before the next program and rate prepare it again.
            params.ReleaseDsp();
        }
}
