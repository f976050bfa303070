// The multi-tap delay's parameter object through its interface: slots, factory programs, the
// setters' edge cases (grid fitting, tempo scaling, the grid's quantising), texts, the tempo's
// MIDI conversion, the controller map with the notified controls, RemoveTap, hostile programs,
// and the tail through the block adapter.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "descriptor.h"
#include "multitap_interface.h"
#include "multitap_params.h"
#include "param_interface.h"
#include "params_test_support.h"
#include "wave_formats.h"

using namespace paramtest;

namespace {

// The grid snap from its definition: c = floor(steps v tempo / 240 + 0.5) steps of
// 240 / (steps tempo) s, one step fewer when that exceeds a second.
float refSnap(float v, int steps, float tempo) {
    // Example: v 0.3 at 16 steps and 120 BPM has a step of 240 / 1920 = 0.125 s, and c = floor(2.4
    // + 0.5) = 2 gives 0.25. At 100 BPM, v 1.0 has a step of 0.15, and c = floor(7.17) = 7 gives
    // 1.05.
    const double step = 240.0 / (steps * static_cast<double>(tempo));
    double c = std::floor(v / step + 0.5);
    // Only one step is removed, since the rounding can overshoot a second by at most half a step:
    // 7 × 0.15 = 1.05 becomes 6 × 0.15 = 0.9.
    if (c * step > 1.0) c -= 1.0;
    return static_cast<float>(c * step);
}

class MultiTapParamsTest
    : public paramtest::EffectParamsTest<MultiTapParams, IMultiTapParams, MultiTapProgram> {
protected:
    IMultiTapParams* m = face;
    void load(const MultiTapProgram& p) { ASSERT_EQ(m->SetProgram(&p), S_OK); }
    // The MIDI data byte, bits 16 to 22 of the last sent message, or -1 when nothing was sent.
    int lastData(LoopbackMidi& midi) {
        return midi.sent.empty() ? -1 : static_cast<int>((midi.sent.back() >> 16) & 0x7F);
    }
    // Frames the tail calls deliver until the routine reports the end.
    long long drainTail(int block) { return paramtest::DrainTail(params, block); }
    // Feeds `frames` stereo frames of constant 0.25 in chunks of `block`. The first Process
    // argument is 0 on the first call and 1 afterwards, and every output sample must be finite.
    void stream(int frames, int block) {
        std::vector<float> in(2 * block, 0.25f), out(2 * block);
        for (int done = 0; done < frames; done += block) {
            // The last chunk carries only the frames left over.
            int n = frames - done < block ? frames - done : block;
            // Reset on each call, since Process takes room as a frame count it may change.
            int room = block;
            ASSERT_EQ(params.Process(done == 0 ? 0 : 1, in.data(), &n, out.data(), &room), 0);
            for (float v : out)
                ASSERT_TRUE(std::isfinite(v));
        }
    }
};

} // namespace

TEST_F(MultiTapParamsTest, GroupsSitAtTheirSlots) {
    const int first[] = {24, 29, 34, 37, 42, 47, 52, 57, 60, 65, 70, 75, 78, 81};
    // Fourteen group start slots and a total of 86 slots, checked against layout A.
    expectGroupSlots(InterfaceLayout::A, first, 86);
}

TEST_F(MultiTapParamsTest, FactoryPrograms) {
    const char* names[] = {"(Default)", "Simple Echo", "Stereo Echo", "Fade away", "Polyrhysm"};
    const int taps[] = {0, 0, 1, 5, 7};
    const float tempo[] = {100, 120, 120, 120, 120};
    ASSERT_EQ(params.FactoryProgramCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(params.FactoryProgramName(i), names[i]);
        ASSERT_EQ(params.LoadFactoryProgram(i), S_OK);
        const MultiTapProgram p = prog();
        EXPECT_EQ(p.taps, taps[i]) << names[i];
        EXPECT_EQ(p.tempo, tempo[i]) << names[i];
        EXPECT_EQ(p.fitMode, i == 0 ? 0u : 1u) << names[i];
        // Only the first two programs store output 0, and the rest store 1.
        EXPECT_EQ(p.output, i < 2 ? 0u : 1u) << names[i];
        char text[kParamTextChars];
        // Every factory program shows the same low-pass and high-pass texts, so all five share
        // these two words.
        ASSERT_EQ(m->FormatLowpass(text), S_OK);
        EXPECT_STREQ(text, "4.00") << names[i];
        ASSERT_EQ(m->FormatHighpass(text), S_OK);
        EXPECT_STREQ(text, "200") << names[i];
    }
    const MultiTapProgram p = prog(); // "Polyrhysm": the eighth notes and triplets of a bar
    // Quarters of a whole note up to 1.0, then sixths, skipping 3/6, which would duplicate 0.5.
    const float times[8] = {0.25f, 0.5f, 0.75f, 1.0f, 1 / 6.0f, 2 / 6.0f, 4 / 6.0f, 5 / 6.0f};
    for (int t = 0; t < 8; ++t)
        EXPECT_FLOAT_EQ(p.tapTime[t], times[t]) << t;
}

TEST_F(MultiTapParamsTest, SetterEdgeCases) {
    // Each case starts from program 0 (Fit off, tempo 100, grid 0) and checks one word.
    auto fit120 = [this] {
        m->SetTempo(120.0f);
        m->SetFitMode(1);
    };
    struct Case {
        const char* name;
        std::function<void()> act;
        std::function<float(const MultiTapProgram&)> word;
        float expected;
    } cases[] = {
        {"SetTaps(9) stores 7", [this] { m->SetTaps(9); },
         [](const MultiTapProgram& p) { return float(p.taps); }, 7},
        {"SetTaps(-1) stores 0", [this] { m->SetTaps(-1); },
         [](const MultiTapProgram& p) { return float(p.taps); }, 0},
        {"controller 4 at 1.0 gives 7", [this] { params.SetMidiController(4, 1.0f); },
         [](const MultiTapProgram& p) { return float(p.taps); }, 7},
        {"Fit: 0.3 snaps to 0.25",
         [&] {
             // At 120 BPM and 16 steps a step is 0.125 s, so 0.3 rounds to 2 steps and 0.99 to 8
             // steps, exactly 1.0, which is not dropped.
             fit120();
             m->SetTapTime(0.3f, 2);
         },
         [](const MultiTapProgram& p) { return p.tapTime[2]; }, 0.25f},
        {"Fit: 0.99 snaps to 1.0",
         [&] {
             fit120();
             m->SetTapTime(0.99f, 2);
         },
         [](const MultiTapProgram& p) { return p.tapTime[2]; }, 1.0f},
        {"Fit at 100 BPM: 1.0 drops to six steps",
         [this] {
             // Program 0 is at 100 BPM, so 1.0 would be 7 steps of 0.15 s, over a second, and
             // falls back to 0.9.
             m->SetFitMode(1);
             m->SetTapTime(1.0f, 0);
         },
         [](const MultiTapProgram& p) { return p.tapTime[0]; }, refSnap(1.0f, 16, 100.0f)},
        {"Free: no snap", [this] { m->SetTapTime(0.3f, 2); },
         [](const MultiTapProgram& p) { return p.tapTime[2]; }, 0.3f},
        {"switching Fit on snaps nothing",
         [this] {
             m->SetTapTime(0.33f, 1);
             m->SetFitMode(1);
         },
         [](const MultiTapProgram& p) { return p.tapTime[1]; }, 0.33f},
        {"Fit: 120 to 60 BPM doubles",
         [&] {
             // In Fit, a tempo change rescales every tap by old/new tempo; the expected values
             // take tap 1 as 0.2 and tap 7 as 0.8 in program 0.
             fit120();
             m->SetTempo(60.0f);
         },
         [](const MultiTapProgram& p) { return p.tapTime[1]; }, float(0.2f * 2.0)},
        {"Fit: 120 to 60 BPM stops at 1",
         [&] {
             // Tap 6 would be 0.7 × 2 = 1.4 s and is limited to the one-second line.
             fit120();
             m->SetTempo(60.0f);
         },
         [](const MultiTapProgram& p) { return p.tapTime[6]; }, 1.0f},
        {"Fit: 120 to 240 BPM halves",
         [&] {
             fit120();
             m->SetTempo(240.0f);
         },
         [](const MultiTapProgram& p) { return p.tapTime[7]; }, float(0.8f * 0.5)},
        {"Free: tempo moves no tap", [this] { m->SetTempo(60.0f); },
         [](const MultiTapProgram& p) { return p.tapTime[7]; }, 0.8f},
        {"tempo clamps at 300", [this] { m->SetTempo(1e9f); },
         [](const MultiTapProgram& p) { return p.tempo; }, 300.0f},
        {"tempo NaN gives 20", [this] { m->SetTempo(kNaN); },
         [](const MultiTapProgram& p) { return p.tempo; }, 20.0f},
        {"SetGrid(0.5) quantises to 7/13", [this] { m->SetGrid(0.5f); },
         [](const MultiTapProgram& p) { return p.grid; }, 7.0f / 13},
        {"grid text 4 gives (16 - 4) / 13", [this] { m->ParseGrid("4"); },
         [](const MultiTapProgram& p) { return p.grid; }, 12.0f / 13},
        {"tap NaN level clamps to 0", [this] { m->SetTapLevel(kNaN, 3); },
         [](const MultiTapProgram& p) { return p.tapLevel[3]; }, 0.0f},
    };
    // Reloading program 0 before each case keeps the cases independent of one another.
    for (const Case& c : cases) {
        ASSERT_EQ(params.LoadFactoryProgram(0), S_OK);
        c.act();
        EXPECT_FLOAT_EQ(c.word(prog()), c.expected) << c.name;
    }
    // A tap outside 0..7 is refused by every tap group.
    float v;
    // Getter and setter alike return E_INVALIDARG for tap 8 or -1, before any word is touched.
    EXPECT_EQ(m->GetTapTime(&v, 8), E_INVALIDARG);
    EXPECT_EQ(m->SetTapLevel(0.5f, -1), E_INVALIDARG);
    EXPECT_EQ(m->SetTapTime(0.5f, 8), E_INVALIDARG);
}

TEST_F(MultiTapParamsTest, TempoDownThenUpBringsTheTapsBack) {
    // "Fade away" (Fit, 120 BPM, sixteenths): its eight times t are eighth notes up to a bar. At
    // every tempo T the words, the derived frames and a reloaded program hold what is played,
    // t x 120 / T limited to the line; at 120 BPM again every tap is back.
    struct Case {
        const char* name;
        std::vector<float> tempos;
    } cases[] = {
        {"120 -> 60 -> 120", {60.0f, 120.0f}},
        {"120 -> 45 -> 200 -> 20 -> 120", {45.0f, 200.0f, 20.0f, 120.0f}},
        {"120 -> 300 -> 120", {300.0f, 120.0f}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(params.LoadFactoryProgram(3), S_OK);
        const MultiTapProgram start = prog();
        ASSERT_EQ(start.fitMode, 1) << c.name;
        ASSERT_EQ(start.tempo, 120.0f) << c.name;
        for (float tempo : c.tempos) {
            ASSERT_EQ(m->SetTempo(tempo), S_OK);
            const MultiTapProgram p = prog();
            const MultiTapSettings s = Derive(p, 44100.0);
            // A second object loaded with the current words checks that what the program stores,
            // not only this object's state, holds the played times.
            MultiTapParams other;
            ASSERT_EQ(other.SetProgram(&p), S_OK);
            MultiTapProgram back;
            ASSERT_EQ(other.GetProgram(&back), S_OK);
            for (int k = 0; k < 8; ++k) {
                const std::string at =
                    std::string(c.name) + " at " + std::to_string(tempo) + " tap " + std::to_string(k);
                // The played time is the start time scaled by 120 / T and limited to one second,
                // e.g. 0.5 at 45 BPM gives 1.333, which is held at 1.0, and at 300 BPM it gives
                // 0.2.
                const double played = std::fmin(start.tapTime[k] * 120.0 / tempo, 1.0);
                EXPECT_FLOAT_EQ(p.tapTime[k], static_cast<float>(played)) << at;
                // Within one frame of 44100 × played, capped at 44099 like the tap mapping.
                EXPECT_NEAR(s.tapFrames[k], std::fmin(44100.0 * played, 44099.0), 1.0) << at;
                EXPECT_EQ(back.tapTime[k], p.tapTime[k]) << at << ": reloaded";
            }
        }
        // Every case ends at 120 BPM, so taps that were held at the line in between must recover
        // their exact start times.
        for (int k = 0; k < 8; ++k)
            EXPECT_FLOAT_EQ(prog().tapTime[k], start.tapTime[k]) << c.name << ": back, tap " << k;
    }
}

TEST_F(MultiTapParamsTest, HeldTapsMoveWithRemoveTapAndAreForgottenBySetters) {
    // "Fade away" at 60 BPM: taps 3 to 7 (1.0 .. 2.0 s) are held at the line. Back at 120 BPM:
    const float fade[8] = {0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f, 1.0f};
    struct Case {
        const char* name;
        std::function<void()> between;
        std::vector<float> back;
    } cases[] = {
        {"nothing", [] {}, {0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f, 1.0f}},
        // Tap 1 goes; taps 2 to 5 move down with what they held, tap 1 is parked on tap 5.
        {"RemoveTap(1)",
         [this] { ASSERT_EQ(m->RemoveTap(1), S_OK); },
         {0.125f, 0.375f, 0.5f, 0.625f, 0.75f, 0.25f, 0.875f, 1.0f}},
        {"tap 6 set to the line",
         [this] { m->SetTapTime(1.0f, 6); },
         {0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.5f, 1.0f}},
        {"program reloaded",
         [this] {
             const MultiTapProgram p = prog();
             // Reloading the program keeps only the stored 1.0 of each held tap, so taps 4 to 7
             // come back as 0.5.
             load(p);
         },
         {0.125f, 0.25f, 0.375f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(params.LoadFactoryProgram(3), S_OK);
        for (int k = 0; k < 8; ++k)
            ASSERT_EQ(prog().tapTime[k], fade[k]) << c.name;
        // Halving the tempo in Fit doubles every tap and holds those beyond the line; the later
        // 120 BPM halves them back.
        m->SetTempo(60.0f);
        c.between();
        m->SetTempo(120.0f);
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(prog().tapTime[k], c.back[k]) << c.name << ", tap " << k;
    }
}

TEST_F(MultiTapParamsTest, TextsAndMidiData) {
    LoopbackMidi midi;
    params.SetMidiOut(&midi);
    char text[kParamTextChars];
    auto grid = [&] {
        int steps = 0;
        EXPECT_EQ(m->GetGridSteps(&steps), S_OK);
        return steps;
    };
    // Grid word 0.5 quantises to 7/13, which is 16 - 7 = 9 steps; "4" sets 12/13 (4 steps); and
    // 1.0 is 13/13 (3 steps).
    m->SetGrid(0.5f);
    EXPECT_EQ(grid(), 9);
    m->ParseGrid("4");
    EXPECT_EQ(grid(), 4);
    m->SetGrid(1.0f);
    EXPECT_EQ(grid(), 3);
    m->FormatGrid(text);
    EXPECT_STREQ(text, " 3");

    m->SetTapTime(1.0f, 0);
    m->FormatTapTime(text, 0);
    // Time word 1 shows as "1000", and word 0 shows the 0.1 floor that the tap mapping also
    // applies.
    EXPECT_STREQ(text, "1000");
    m->SetTapTime(0.0f, 0);
    m->FormatTapTime(text, 0);
    EXPECT_STREQ(text, "0.1");
    m->SetTapPan(0.0f, 1);
    m->FormatTapPan(text, 1);
    EXPECT_STREQ(text, "1.0");
    m->SetTapLevel(0.5f, 1);
    m->FormatTapLevel(text, 1);
    EXPECT_STREQ(text, "500.0");
    m->ParseTapTime("250", 1);
    float t = 0;
    m->GetTapTime(&t, 1);
    EXPECT_FLOAT_EQ(t, 0.25f);
    // Unparsable text leaves the stored time at 0.25.
    m->ParseTapTime("junk", 1);
    m->GetTapTime(&t, 1);
    EXPECT_FLOAT_EQ(t, 0.25f);

    // The low-pass corner stops below the input's Nyquist frequency; unconnected it does not.
    m->SetLowpass(1.0f);
    m->FormatLowpass(text);
    // Word 1.0 gives 8^1 = 8.00. With an 11025 Hz input the corner is limited to 11025 / 2100 =
    // 5.25.
    EXPECT_STREQ(text, "8.00");
    WAVEFORMATEX in = floatFormat(11025, 2);
    params.SetWaveFormat(&in, 0);
    m->FormatLowpass(text);
    EXPECT_STREQ(text, "5.25");

    m->SetTaps(2);
    m->SendMidiTaps();
    EXPECT_EQ(lastData(midi), 39);
    m->SetHpMode(1);
    m->SendMidiHpMode();
    EXPECT_EQ(lastData(midi), 63);
    // The tempo's controller spans 20..300 BPM: trunc((bpm - 20) / 280 x 127) out, 20 + 280 v in.
    for (float bpm : {20.0f, 120.0f, 233.0f, 300.0f}) {
        m->SetTempo(bpm);
        m->SendMidiTempo();
        // Example: 120 BPM sends trunc(100 / 280 × 127) = 45, which maps back to 20 + 280 × 45 /
        // 127 ≈ 119.21. 300 BPM sends 127 and returns exactly 300.
        const int data = static_cast<int>((bpm - 20.0) / 280.0 * 127.0);
        EXPECT_EQ(lastData(midi), data) << bpm;
        params.SetMidiController(5, data / 127.0f);
        float back = 0;
        m->GetTempo(&back);
        EXPECT_NEAR(back, 20.0 + 280.0 * data / 127.0, 1e-3) << bpm;
        // The round trip loses at most one controller step, 280 / 127 ≈ 2.2 BPM.
        EXPECT_LE(std::fabs(back - bpm), 280.0 / 127.0) << bpm;
    }
    params.SetMidiOut(nullptr);
}

TEST_F(MultiTapParamsTest, ControllerMapNotifiesEachControl) {
    MessageWindow w;
    ASSERT_EQ(m->RegisterEditorWindow(w.hwnd, 32700), S_OK);
    auto expectedControl = [](int c) {
        // The editor control each controller should notify: several controllers share one control,
        // e.g. 6 to 21 all notify 1006.
        if (c <= 1) return 1000;
        if (c <= 3) return 1001;
        if (c == 4) return 1002;
        if (c == 5) return 1003;
        if (c <= 21) return 1006;
        if (c <= 29) return 1007;
        const int rest[] = {1008, 1009, 1010, 1011, 1012, 1004, 1005};
        return rest[c - 30];
    };
    // The single program word each controller changes: 0 to 4 map to themselves, controller 5 (the
    // tempo, as the MIDI test shows) to word 29, 6 to 29 to the tap words shifted by one, and 30
    // to 36 to the listed order.
    auto expectedWord = [](int c) {
        if (c <= 4) return c;
        if (c == 5) return 29;
        if (c <= 29) return c - 1; // tap times 5.., levels 13.., pans 21..
        const int rest[] = {32, 33, 34, 35, 36, 30, 31};
        return rest[c - 30];
    };
    for (int c = 0; c < 40; ++c) {
        ASSERT_EQ(params.LoadFactoryProgram(0), S_OK);
        const MultiTapProgram before = prog();
        w.controls();
        EXPECT_EQ(params.SetMidiController(c, 0.9f), S_OK);
        const MultiTapProgram after = prog();
        std::vector<int> changed;
        // The program is compared as 37 four-byte words, so any change outside the expected word
        // counts as a second change.
        for (int k = 0; k < 37; ++k)
            if (memcmp(reinterpret_cast<const char*>(&before) + 4 * k,
                       reinterpret_cast<const char*>(&after) + 4 * k, 4))
                changed.push_back(k);
        // Controllers 37 to 39 have no mapping and must change no word and notify no control.
        if (c >= 37) {
            EXPECT_TRUE(changed.empty()) << "controller " << c;
            EXPECT_TRUE(w.controls().empty()) << "controller " << c;
            continue;
        }
        EXPECT_EQ(changed, std::vector<int>{expectedWord(c)}) << "controller " << c;
        EXPECT_EQ(w.controls(), std::vector<int>{expectedControl(c)}) << "controller " << c;
    }
}

TEST_F(MultiTapParamsTest, RemoveTap) {
    // Taps 0..7 hold distinct words: time 0.1 (t + 1) (Free), level 0.05 + 0.1 t, pan 0.9 - 0.1 t.
    auto setUpTaps = [this](int last, bool fitAfter) {
        MultiTapProgram p = prog();
        p.taps = last;
        p.fitMode = 0;
        for (int t = 0; t < 8; ++t) {
            // The extra 0.01 keeps every time off the 0.125 s grid, so a snap in Fit is visible.
            p.tapTime[t] = 0.1f * (t + 1) + 0.01f;
            p.tapLevel[t] = 0.05f + 0.1f * t;
            p.tapPan[t] = 0.9f - 0.1f * t;
        }
        p.tempo = 120.0f;
        load(p);
        // Fit is switched on after loading, and switching on snaps nothing, so only taps that
        // RemoveTap moves get snapped.
        if (fitAfter) m->SetFitMode(1);
        return p;
    };
    struct Case {
        const char* name;
        int last, remove;
        bool fit;
        HRESULT result;
        int order[8]; // which old tap each tap holds afterwards
    } cases[] = {
        {"tap 1 of four", 3, 1, false, S_OK, {0, 2, 3, 1, 4, 5, 6, 7}},
        {"the last of four", 3, 3, false, S_OK, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"tap 0 of three in Fit", 2, 0, true, S_OK, {1, 2, 0, 3, 4, 5, 6, 7}},
        {"tap 2 of eight", 7, 2, false, S_OK, {0, 1, 3, 4, 5, 6, 7, 2}},
        {"an inactive tap", 3, 5, false, E_INVALIDARG, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"tap 8", 3, 8, false, E_INVALIDARG, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"tap -1", 3, -1, false, E_INVALIDARG, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        const MultiTapProgram old = setUpTaps(c.last, c.fit);
        EXPECT_EQ(m->RemoveTap(c.remove), c.result) << c.name;
        const MultiTapProgram p = prog();
        const bool removed = c.result == S_OK;
        EXPECT_EQ(p.taps, removed ? c.last - 1 : c.last) << c.name;
        for (int t = 0; t < 8; ++t) {
            const int from = c.order[t];
            // Moved taps pass through SetTapTime, which snaps them in Fit.
            const bool moved = removed && from != t;
            const float time = moved && c.fit ? refSnap(old.tapTime[from], 16, 120.0f) : old.tapTime[from];
            EXPECT_FLOAT_EQ(p.tapTime[t], time) << c.name << " tap " << t;
            EXPECT_FLOAT_EQ(p.tapLevel[t], old.tapLevel[from]) << c.name << " tap " << t;
            EXPECT_FLOAT_EQ(p.tapPan[t], old.tapPan[from]) << c.name << " tap " << t;
        }
    }
}

TEST_F(MultiTapParamsTest, HostileProgramsAreClampedAndStreamFinite) {
    struct Case {
        const char* name;
        int32_t taps, hpMode, lpMode;
        float tempo, fl;
        int32_t expectTaps, expectHp, expectLp;
        float expectTempo, expectFloat;
    } cases[] = {
        {"huge", 1000, 7, 7, 1e9f, kInf, 7, 2, 2, 300.0f, 1.0f},
        {"negative", INT_MIN, -5, -5, -1e9f, -kInf, 0, 0, 0, 20.0f, 0.0f},
        {"NaN", 3, 1, 1, kNaN, kNaN, 3, 1, 1, 20.0f, 0.0f},
    };
    WAVEFORMATEX in = floatFormat(44100, 2), out = floatFormat(44100, 2);
    params.SetWaveFormat(&in, 0);
    params.SetWaveFormat(&out, 1);
    for (const Case& c : cases) {
        MultiTapProgram p = prog();
        p.taps = c.taps;
        p.hpMode = c.hpMode;
        p.lpMode = c.lpMode;
        p.tempo = c.tempo;
        // Eight float words of different groups receive the same hostile value, so each group's
        // clamp is checked.
        for (float* f : {&p.gain[0], &p.mix[1], &p.tapTime[7], &p.tapLevel[0], &p.tapPan[4], &p.grid,
                         &p.highpass, &p.lowpass})
            *f = c.fl;
        load(p);
        const MultiTapProgram q = prog();
        EXPECT_EQ(q.taps, c.expectTaps) << c.name;
        EXPECT_EQ(q.hpMode, c.expectHp) << c.name;
        EXPECT_EQ(q.lpMode, c.expectLp) << c.name;
        EXPECT_EQ(q.tempo, c.expectTempo) << c.name;
        for (float f :
             {q.gain[0], q.mix[1], q.tapTime[7], q.tapLevel[0], q.tapPan[4], q.grid, q.highpass, q.lowpass})
            EXPECT_EQ(f, c.expectFloat) << c.name;
        // Each clamped program is also prepared and streamed to show that the processor output
        // stays finite.
        ASSERT_EQ(params.PrepareDsp(&in, &out), S_OK);
        stream(5000, 1024);
        params.ReleaseDsp();
    }
    // The load neither snaps the tap times nor quantises the grid.
    MultiTapProgram p = prog();
    p.fitMode = 1;
    p.grid = 0.5f;
    p.tapTime[0] = 0.33f;
    load(p);
    // Unlike SetGrid (7/13) and SetTapTime in Fit, a load stores these words as given.
    EXPECT_EQ(prog().grid, 0.5f);
    EXPECT_EQ(prog().tapTime[0], 0.33f);
}

TEST_F(MultiTapParamsTest, TailIsTheLongestTapAndEveryEndOfStreamGetsIt) {
    ASSERT_EQ(params.LoadFactoryProgram(1), S_OK); // "Simple Echo": one tap at 0.25, taps up to 0.8
    WAVEFORMATEX in = floatFormat(44100, 2), out = floatFormat(44100, 2);
    params.SetWaveFormat(&in, 0);
    params.SetWaveFormat(&out, 1);
    ASSERT_EQ(params.PrepareDsp(&in, &out), S_OK);
    // trunc(44100 × 0.8) = 35280 frames. Simple Echo has taps = 0, yet the tail follows tap 7's
    // 0.8, so the tail spans all eight tap times, active or not.
    const long long expected =
        static_cast<long long>(std::trunc(44100 * static_cast<double>(800.0f) * 0.001));
    stream(3000, 512);
    // A change in the tail neither restarts nor shortens it.
    std::vector<float> buffer(2 * 1000);
    int room = 1000;
    // A call with 2 and no input ends the stream; room comes back as the number of tail frames
    // delivered into the 1000-frame buffer.
    ASSERT_EQ(params.Process(2, nullptr, nullptr, buffer.data(), &room), 0);
    // This makes tap 6 at 0.7 the longest, but a tail already under way must still run to 35280
    // frames.
    m->SetTapTime(0.0f, 7);
    EXPECT_EQ(room + drainTail(4096), expected);
    // After a flush the stream starts again; its end rings again (now for the new longest tap).
    stream(3000, 512);
    EXPECT_EQ(drainTail(333),
              static_cast<long long>(std::trunc(44100 * static_cast<double>(700.0f) * 0.001)));
    params.ReleaseDsp();
}
