// The delay's parameter object through its interface: slots, factory programs, texts, tempo
// fitting, SetProgram clamping and the controller map.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "delay_interface.h"
#include "delay_params.h"
#include "descriptor.h"
#include "midi_out.h"
#include "param_interface.h"
#include "params_test_support.h"
#include "signals.h"
#include "wave_formats.h"

using namespace paramtest;

namespace {

using testkit::bits;

class DelayParamsTest : public paramtest::EffectParamsTest<DelayParams, IDelayParams, DelayProgram> {
protected:
    IDelayParams* d = face;
    std::string text(HRESULT (STDMETHODCALLTYPE IDelayParams::*format)(char*, int), int ch) {
        char buffer[kParamTextChars] = "unset";
        EXPECT_EQ((d->*format)(buffer, ch), S_OK);
        return buffer;
    }
    void fitSetup(float tempo, float division, int ch) {
        d->SetTempo(tempo);
        d->SetDivision(division, ch);
        d->SetFitMode(1, ch);
    }
};

} // namespace

TEST_F(DelayParamsTest, GroupsSitAtTheirSlots) {
    const int first[] = {24, 29, 34, 39, 44, 47, 52, 57, 62, 67, 72, 75, 78};
    expectGroupSlots(InterfaceLayout::A, first, 82);
    // Through the raw table: slot 81 is GetDivisionValue, slot 39 GetTempo.
    void** vtbl = *reinterpret_cast<void***>(d);
    int division = 0;
    EXPECT_EQ(reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)(void*, int*, int)>(vtbl[81])(d, &division, 1),
              S_OK);
    EXPECT_EQ(division, 3);
    float tempo = 0;
    EXPECT_EQ(reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)(void*, float*)>(vtbl[39])(d, &tempo), S_OK);
    EXPECT_EQ(tempo, 100.0f);
    EXPECT_EQ(d->GetDivisionValue(nullptr, 0), E_POINTER);
    EXPECT_EQ(d->GetDivisionValue(&division, 2), E_INVALIDARG);
}

// The factory programs by what they show: gain (w - 0.5) * 30 dB, mix and feedback 100 w %, delay
// 1000 w ms on both channels, highpass 50 * 16^w Hz and lowpass 8^w kHz; tempo 100 and division
// 16 - 13 w (3) on both channels, no tempo fitting, Output off.
TEST_F(DelayParamsTest, FactoryPrograms) {
    struct Row {
        const char* name;
        const char *mix, *delay, *feedback, *highpass, *lowpass;
        int hp, lp;
    } rows[] = {
        {"(Default)", "50.0", "500.0", "0.0", "200", "4.00", 0, 0},
        {"Short Delay", "30.0", "100.0", "0.0", "200", "4.00", 0, 0},
        {"Tape Delay", "50.0", "200.0", "20.0", "100", "6.00", 2, 1},
        {"Echos", "35.0", "300.0", "50.0", "200", "4.00", 0, 0},
    };
    ASSERT_EQ(params.FactoryProgramCount(), 4);
    EXPECT_EQ(params.FactoryProgramName(4), nullptr);
    char buffer[kParamTextChars];
    for (const Row& r : rows) {
        const int i = static_cast<int>(&r - rows);
        EXPECT_STREQ(params.FactoryProgramName(i), r.name) << "case " << r.name;
        ASSERT_EQ(params.LoadFactoryProgram(i), S_OK);
        for (int c = 0; c < 2; ++c) {
            const std::string name = std::string("case ") + r.name + " channel " + std::to_string(c);
            EXPECT_EQ(text(&IDelayParams::FormatGain, c), "0.0") << name;
            EXPECT_EQ(text(&IDelayParams::FormatMix, c), r.mix) << name;
            EXPECT_EQ(text(&IDelayParams::FormatDelay, c), r.delay) << name;
            EXPECT_EQ(text(&IDelayParams::FormatFeedback, c), r.feedback) << name;
            EXPECT_EQ(text(&IDelayParams::FormatDivision, c), " 3") << name;
            BYTE fit = 9;
            d->GetFitMode(&fit, c);
            EXPECT_EQ(fit, 0) << name;
        }
        d->FormatTempo(buffer);
        EXPECT_STREQ(buffer, "100.0") << "case " << r.name;
        d->FormatHighpass(buffer);
        EXPECT_STREQ(buffer, r.highpass) << "case " << r.name;
        d->FormatLowpass(buffer);
        EXPECT_STREQ(buffer, r.lowpass) << "case " << r.name;
        const DelayProgram p = prog();
        EXPECT_EQ(p.output, 0u) << "case " << r.name;
        EXPECT_EQ(p.hpMode, r.hp) << "case " << r.name;
        EXPECT_EQ(p.lpMode, r.lp) << "case " << r.name;
    }
}

TEST_F(DelayParamsTest, FormatParseRoundTrips) {
    // Every continuous group: a typed text maps back to a value whose text is the same.
    struct Group {
        const char* name;
        int row;
        int channels;
    } groups[] = {{"Gain", 0, 2},     {"Mix", 1, 2},      {"Delay", 2, 2},
                  {"Tempo", 3, 1},    {"FitDelay", 5, 2}, {"Division", 6, 2},
                  {"Feedback", 7, 2}, {"Highpass", 8, 1}, {"Lowpass", 9, 1}};
    const float values[] = {0.0f, 0.013f, 0.25f, 0.5f, 0.61f, 0.77f, 0.999f, 1.0f};
    for (const Group& g : groups)
        for (int ch = 0; ch < g.channels; ++ch)
            for (float v : values) {
                const float set = g.row == DelayParams::kRowTempo ? 20.0f + 280.0f * v : v;
                ASSERT_EQ(params.SetParam(g.row, ch, set), S_OK);
                char first[kParamTextChars], second[kParamTextChars];
                ASSERT_EQ(params.FormatParam(g.row, ch, first), S_OK);
                ASSERT_EQ(params.ParseParam(g.row, ch, first), S_OK);
                ASSERT_EQ(params.FormatParam(g.row, ch, second), S_OK);
                EXPECT_STREQ(first, second) << "case " << g.name << " ch " << ch << " value " << v;
            }
    // Texts of the mappings, from the formulas.
    struct Text {
        const char* name;
        int row;
        float value;
        const char* expected;
    } texts[] = {
        {"gain 0", 0, 0.0f, "-15.0"},       {"gain 1", 0, 1.0f, "15.0"},
        {"mix", 1, 0.123f, "12.3"},         {"delay 0", 2, 0.0f, "0.1"},
        {"delay top", 2, 0.99995f, "1000"}, {"delay 999.9", 2, 0.9999f, "999.9"},
        {"division 0", 6, 0.0f, "16"},      {"division 1", 6, 1.0f, " 3"},
        {"division half", 6, 0.5f, " 9"},   {"feedback", 7, 0.5f, "50.0"},
        {"highpass 1", 8, 1.0f, "800"},     {"highpass 0", 8, 0.0f, " 50"},
        {"lowpass 0", 9, 0.0f, "1.00"},     {"lowpass 1", 9, 1.0f, "8.00"},
        {"tempo", 3, 123.4f, "123.4"},
    };
    for (const Text& t : texts) {
        params.SetParam(t.row, 0, t.value);
        char buffer[kParamTextChars];
        params.FormatParam(t.row, 0, buffer);
        EXPECT_STREQ(buffer, t.expected) << "case " << t.name;
    }
    // Parse rules.
    d->ParseMix("3", 0);
    float v = 0;
    d->GetMix(&v, 0);
    EXPECT_FLOAT_EQ(v, 0.03f);
    d->ParseGain("-7.5", 1);
    d->GetGain(&v, 1);
    EXPECT_FLOAT_EQ(v, 0.25f);
    d->ParseHighpass("800");
    d->GetHighpass(&v);
    EXPECT_FLOAT_EQ(v, 1.0f);
    d->ParseHighpass("-5"); // log of a negative number: NaN, clamped to 0
    d->GetHighpass(&v);
    EXPECT_EQ(v, 0.0f);
    d->ParseLowpass("2");
    d->GetLowpass(&v);
    EXPECT_FLOAT_EQ(v, 1.0f / 3.0f);
    d->ParseDivision("4", 0);
    d->GetDivision(&v, 0);
    EXPECT_FLOAT_EQ(v, 12.0f / 13.0f);
    d->ParseTempo("1000");
    d->GetTempo(&v);
    EXPECT_EQ(v, 300.0f);
    const DelayProgram before = prog();
    EXPECT_EQ(d->ParseDelay("abc", 0), S_OK);
    const DelayProgram after = prog();
    EXPECT_EQ(memcmp(&before, &after, sizeof before), 0);
}

TEST_F(DelayParamsTest, TempoFitting) {
    float v = 0;
    BYTE fit = 0;
    // Tempo 120, division 16, Fit: 0.3 s snaps to two sixteenths.
    fitSetup(120.0f, 0.0f, 0);
    d->SetFitDelay(0.3f, 0);
    d->GetFitDelay(&v, 0);
    EXPECT_FLOAT_EQ(v, 0.25f);
    EXPECT_EQ(text(&IDelayParams::FormatFitDelay, 0), " 2");
    // Tempo 20, division 3: no whole note fits in a second; the delay becomes 0 (0.1 ms).
    fitSetup(20.0f, 1.0f, 1);
    d->SetFitDelay(1.0f, 1);
    d->GetDelay(&v, 1);
    EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(text(&IDelayParams::FormatDelay, 1), "0.1");

    // Off the grid: that channel goes Free, the other keeps Fit.
    params.LoadFactoryProgram(0);
    fitSetup(100.0f, 0.0f, 0);
    fitSetup(100.0f, 0.0f, 1);
    d->SetDelay(0.123f, 0);
    d->GetFitMode(&fit, 0);
    EXPECT_EQ(fit, 0);
    d->GetFitMode(&fit, 1);
    EXPECT_EQ(fit, 1);
    EXPECT_EQ(text(&IDelayParams::FormatFitDelay, 0), "0.82"); // 123 ms at 100 BPM in 1/16
    // A typed note count lands on the grid and keeps Fit (tempo 100, division 8: 3 -> 0.9 s).
    params.LoadFactoryProgram(0);
    fitSetup(100.0f, 8.0f / 13.0f, 0);
    int division = 0;
    d->GetDivisionValue(&division, 0);
    ASSERT_EQ(division, 8);
    d->ParseFitDelay("3", 0);
    d->GetDelay(&v, 0);
    EXPECT_FLOAT_EQ(v, 0.9f);
    d->GetFitMode(&fit, 0);
    EXPECT_EQ(fit, 1) << "an on-grid value typed as notes stays in Fit";
    for (const char* notes : {"1", "2", "3"}) {
        d->ParseFitDelay(notes, 0);
        d->GetFitMode(&fit, 0);
        EXPECT_EQ(fit, 1) << "case notes " << notes;
    }

    // Halving the tempo doubles a Fit channel's delay; a Free channel keeps its delay.
    params.LoadFactoryProgram(0);
    fitSetup(100.0f, 0.0f, 0); // left: 0.5 s snaps to 0.45 s (three sixteenths at 100 BPM)
    d->SetDelay(0.3f, 1);
    float before = 0;
    d->GetDelay(&before, 0);
    EXPECT_FLOAT_EQ(before, 0.45f);
    d->SetTempo(50.0f);
    d->GetDelay(&v, 0);
    EXPECT_FLOAT_EQ(v, 2 * before);
    d->GetDelay(&v, 1);
    EXPECT_FLOAT_EQ(v, 0.3f);

    // Division snaps to thirteenths.
    d->SetDivision(0.5f, 1);
    d->GetDivision(&v, 1);
    EXPECT_EQ(v, 7.0f / 13.0f);
    d->GetDivisionValue(&division, 1);
    EXPECT_EQ(division, 9);
    EXPECT_EQ(text(&IDelayParams::FormatDivision, 1), " 9");

    // The tempo is clamped NaN-safely.
    struct Case {
        const char* name;
        float in, stored;
    } tempos[] = {
        {"NaN", kNaN, 20.0f}, {"low", 5.0f, 20.0f}, {"high", 1e9f, 300.0f}, {"-inf", -INFINITY, 20.0f}};
    for (const Case& c : tempos) {
        d->SetTempo(150.0f);
        d->SetTempo(c.in);
        d->GetTempo(&v);
        EXPECT_EQ(v, c.stored) << "case " << c.name;
    }
}

TEST_F(DelayParamsTest, TempoDecreaseHoldsAFitDelayAtTheLineAndARiseBringsItBack) {
    // Left in Fit, right Free; each case walks the tempo from 100 BPM and checks at every step
    // that the word, the text, the derived delay and a reloaded program all say the delay played:
    // the note count scaled by tempo, at most the one-second line.
    struct Case {
        const char* name;
        float division; // word: 0 gives 16, 1 gives 3 notes per whole
        float delay;    // set at 100 BPM, snapped in Fit
        std::vector<float> tempos;
    } cases[] = {
        {"thirds, 100 -> 50 -> 100", 1.0f, 0.5f, {50.0f, 100.0f}},
        {"sixteenths, 100 -> 30 -> 70 -> 100", 0.0f, 0.9f, {30.0f, 70.0f, 100.0f}},
        {"eighths, 100 -> 20 -> 300 -> 100", 8.0f / 13.0f, 0.6f, {20.0f, 300.0f, 100.0f}},
        {"sixteenths within the line, 100 -> 60 -> 100", 0.0f, 0.3f, {60.0f, 100.0f}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(params.LoadFactoryProgram(0), S_OK);
        fitSetup(100.0f, c.division, 0);
        d->SetFitDelay(c.delay, 0);
        d->SetDelay(0.7f, 1);
        const DelayProgram start = prog();
        const double notes = start.delay[0] * 100.0; // delay x tempo: the note count's measure
        for (float tempo : c.tempos) {
            d->SetTempo(tempo);
            const DelayProgram p = prog();
            const double played = std::fmin(notes / tempo, 1.0);
            const std::string at = std::string("case ") + c.name + " at " + std::to_string(tempo);
            EXPECT_FLOAT_EQ(p.delay[0], static_cast<float>(played)) << at;
            EXPECT_LE(p.delay[0], 1.0f) << at;
            EXPECT_EQ(p.delay[1], 0.7f) << at << ": a Free channel keeps its delay";
            BYTE fit = 0;
            d->GetFitMode(&fit, 0);
            EXPECT_EQ(fit, 1) << at;
            // The text counts the notes of the delay played: whole on the grid, with its fraction
            // where the line holds it short.
            int division = 0;
            d->GetDivisionValue(&division, 0);
            const double shownNotes = played * tempo * division / 240.0;
            char expected[32];
            snprintf(expected, sizeof expected, played < 1.0 ? "%2.0f" : "%2.2f", shownNotes);
            if (played >= 1.0 && std::fabs(shownNotes - std::round(shownNotes)) < 1e-9)
                snprintf(expected, sizeof expected, "%2.0f", shownNotes);
            EXPECT_EQ(text(&IDelayParams::FormatFitDelay, 0), expected) << at;
            // What the signal processing plays.
            const DelaySettings s = Derive(p, 44100.0);
            EXPECT_NEAR(s.channel[0].delayFrames, 44100.0 * played, 1.0) << at;
            // A saved and reloaded program keeps it.
            DelayParams other;
            ASSERT_EQ(other.SetProgram(&p), S_OK);
            DelayProgram back;
            ASSERT_EQ(other.GetProgram(&back), S_OK);
            EXPECT_EQ(back.delay[0], p.delay[0]) << at;
        }
        EXPECT_EQ(prog().delay[0], start.delay[0]) << "case " << c.name << ": back at 100 BPM";
    }
}

TEST_F(DelayParamsTest, AHeldDelayIsForgottenByALoadAndBySettingTheDelay) {
    // Sixteenths: 0.75 s at 120 BPM (six) is 1.5 s at 60 BPM, held at the line, where 1 s is on
    // the grid (four); back at 120 BPM the six come back unless something in between set the
    // delay or loaded a program, after which the word 1 s scales from itself.
    struct Case {
        const char* name;
        std::function<void()> between;
        float back; // at 120 BPM again
    } cases[] = {
        {"nothing", [] {}, 0.75f},
        {"program reloaded",
         [this] {
             const DelayProgram p = prog();
             ASSERT_EQ(d->SetProgram(&p), S_OK);
         },
         0.5f},
        {"Fit delay set to the line", [this] { d->SetFitDelay(1.0f, 0); }, 0.5f},
        {"delay set to the line", [this] { d->SetDelay(1.0f, 0); }, 0.5f},
        {"Fit switched off and on",
         [this] {
             d->SetFitMode(0, 0);
             d->SetFitMode(1, 0);
         },
         0.5f},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(params.LoadFactoryProgram(0), S_OK);
        fitSetup(120.0f, 0.0f, 0);
        d->SetFitDelay(0.75f, 0);
        ASSERT_EQ(prog().delay[0], 0.75f) << "case " << c.name;
        d->SetTempo(60.0f);
        ASSERT_EQ(prog().delay[0], 1.0f) << "case " << c.name;
        c.between();
        BYTE fit = 0;
        d->GetFitMode(&fit, 0);
        ASSERT_EQ(fit, 1) << "case " << c.name;
        d->SetTempo(120.0f);
        EXPECT_EQ(prog().delay[0], c.back) << "case " << c.name;
    }
}

TEST_F(DelayParamsTest, SetProgramClampsEveryWord) {
    DelayProgram p;
    for (float* f : {&p.gain[0], &p.gain[1], &p.mix[0], &p.mix[1], &p.delay[0], &p.delay[1], &p.division[0],
                     &p.division[1], &p.feedback[0], &p.feedback[1], &p.highpass, &p.lowpass})
        *f = kNaN;
    p.tempo = kNaN;
    p.fitMode[0] = 7;
    p.fitMode[1] = 0;
    p.fitMode[2] = p.fitMode[3] = 0;
    p.output = 0x100; // low byte 0: mono
    p.hpMode = 5;
    p.lpMode = -3;
    ASSERT_EQ(d->SetProgram(&p), S_OK);
    DelayProgram q = prog();
    EXPECT_EQ(q.tempo, 20.0f);
    for (float f : {q.gain[0], q.gain[1], q.mix[0], q.mix[1], q.delay[0], q.delay[1], q.division[0],
                    q.division[1], q.feedback[0], q.feedback[1], q.highpass, q.lowpass})
        EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(q.fitMode[0], 7) << "Fit bytes are taken as they are";
    EXPECT_EQ(q.output, 0u);
    EXPECT_EQ(q.hpMode, 2);
    EXPECT_EQ(q.lpMode, 0);
    p.tempo = 1000.0f;
    p.output = 0x42;
    p.gain[0] = 4.0f;
    p.delay[1] = -1.0f;
    d->SetProgram(&p);
    q = prog();
    EXPECT_EQ(q.tempo, 300.0f);
    EXPECT_EQ(q.output, 1u);
    EXPECT_EQ(q.gain[0], 1.0f);
    EXPECT_EQ(q.delay[1], 0.0f);
    // Applying the current slot to itself.
    EXPECT_EQ(d->SelectProgramSlot(0), S_OK);
    const DelayProgram r = prog();
    EXPECT_EQ(memcmp(&q, &r, sizeof q), 0);
    EXPECT_EQ(d->SetHpMode(5), S_OK);
    int mode = 0;
    d->GetHpMode(&mode);
    EXPECT_EQ(mode, 2);
}

TEST_F(DelayParamsTest, ControllerMap) {
    MessageWindow w;
    ASSERT_EQ(d->RegisterEditorWindow(w.hwnd, 32700), S_OK);
    struct Case {
        int controller;
        float value;
        int control;
        int word;        // word that changes (-1: none to check here)
        uint32_t expect; // its raw bits afterwards
    } cases[] = {
        {0, 1.0f, 1000, 0, bits(1.0f)},
        {1, 0.0f, 1000, 1, bits(0.0f)},
        {2, 1.0f, 1001, 2, bits(1.0f)},
        {3, 0.0f, 1001, 3, bits(0.0f)},
        {4, 0.25f, 1002, 4, bits(0.25f)},
        {5, 0.75f, 1002, 5, bits(0.75f)},
        {6, 1.0f, 1003, 10, bits(1.0f)},
        {7, 0.5f, 1003, 11, bits(0.5f)},
        {8, 0.5f, 1012, 8, bits(7.0f / 13)},
        {9, 0.0f, 1014, 9, bits(0.0f)},
        {10, 1.0f, 1004, 12, bits(1.0f)},
        {11, 0.0f, 1005, 13, bits(0.0f)},
        {12, 1.0f, 1006, 14, 1},
        {13, 1.0f, 1007, 15, 2},
        {14, 0.5f, 1008, 16, 1},
        {15, 1.0f, 1009, 6, bits(300.0f)},
        {16, 1.0f, 1011, 7, 0x01},
        {17, 1.0f, 1013, 7, 0x0101},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(d->SetMidiController(c.controller, c.value), S_OK) << "case controller " << c.controller;
        EXPECT_EQ(w.commands(), std::vector<WPARAM>{static_cast<WPARAM>(c.control)})
            << "case controller " << c.controller;
        uint32_t words[17];
        d->GetProgram(words);
        EXPECT_EQ(words[c.word], c.expect) << "case controller " << c.controller;
    }
    d->SetMidiController(15, 0.0f);
    w.commands();
    float tempo = 0;
    d->GetTempo(&tempo);
    EXPECT_EQ(tempo, 20.0f);
    // Beyond the table, and beyond seven bits: nothing moves.
    expectControllersMoveNothing(w, {18, 100, 127, 128, 255, 1 << 20, -1}, 1.0f);
}

TEST_F(DelayParamsTest, SendMidiValues) {
    LoopbackMidi& midi = recordMidi(2);
    d->SetGain(0.999f, 1);
    d->SendMidiGain(1);     // 126 on controller 1
    d->SendMidiFitDelay(0); // Delay word 0.5 on controller 4
    d->SetTempo(300.0f);
    d->SendMidiTempo(); // top of the tempo range: 127, still seven bits
    d->SetTempo(20.0f);
    d->SendMidiTempo();
    d->SetOutput(1);
    d->SendMidiOutput();
    for (int m = 0; m < 3; ++m) {
        d->SetLpMode(m);
        d->SendMidiLpMode();
    }
    d->SetFitMode(1, 1);
    d->SendMidiFitMode(1);
    const std::vector<uint32_t> expected = {
        ControlChangeMessage(2, 1, 126), ControlChangeMessage(2, 4, 63),   ControlChangeMessage(2, 15, 127),
        ControlChangeMessage(2, 15, 0),  ControlChangeMessage(2, 12, 127), ControlChangeMessage(2, 14, 21),
        ControlChangeMessage(2, 14, 63), ControlChangeMessage(2, 14, 105), ControlChangeMessage(2, 17, 127)};
    EXPECT_EQ(midi.sent, expected);
    params.SetMidiOut(nullptr);
    d->SendMidiGain(0);
    EXPECT_EQ(midi.sent.size(), expected.size()) << "closed output sends nothing";
}

TEST_F(DelayParamsTest, LowpassCappedByTheInputRate) {
    struct Case {
        DWORD rate;
        float value;
        const char* text;
    } cases[] = {{8000, 1.0f, "3.81"}, {11025, 1.0f, "5.25"}, {44100, 1.0f, "8.00"}, {8000, 0.0f, "1.00"}};
    for (const Case& c : cases) {
        WAVEFORMATEX in{WAVE_FORMAT_IEEE_FLOAT, 1, c.rate, c.rate * 4, 4, 32, 0};
        params.SetWaveFormat(&in, 0);
        d->SetLowpass(c.value);
        char buffer[kParamTextChars];
        d->FormatLowpass(buffer);
        EXPECT_STREQ(buffer, c.text) << "case rate " << c.rate;
    }
    params.SetWaveFormat(nullptr, 0);
}

// The block adapter over the delay: its refusals, the block split and the framework meter row.
TEST(DelayParams, BlockContract) {
    DelayParams params;
    params.LoadFactoryProgram(0);
    float out[8];
    int inFrames = 4, outFrames = 4;
    const float in[8] = {};
    EXPECT_EQ(params.Process(1, in, &inFrames, out, &outFrames), E_UNEXPECTED) << "not prepared";
    // Without formats: 44100 Hz stereo.
    ASSERT_EQ(params.PrepareDsp(nullptr, nullptr), S_OK);
    EXPECT_EQ(params.dsp().settings().lineFrames, 44100);
    inFrames = 4;
    outFrames = 2;
    EXPECT_EQ(params.Process(0, in, &inFrames, out, &outFrames), 0);
    EXPECT_EQ(inFrames, 2);
    EXPECT_EQ(outFrames, 2);
    EXPECT_EQ(params.Process(1, in, nullptr, out, &outFrames), E_POINTER);
    EXPECT_EQ(params.Process(1, in, &inFrames, out, nullptr), E_POINTER);
    WAVEFORMATEX three = floatFormat(44100, 3);
    EXPECT_EQ(params.PrepareDsp(&three, &three), E_INVALIDARG);
    // Metering: the input block's peak while the meter reads the input.
    WAVEFORMATEX stereo = floatFormat(44100, 2);
    ASSERT_EQ(params.PrepareDsp(&stereo, &stereo), S_OK);
    params.SetMeterActive(1);
    const float loud[4] = {0.25f, -0.5f, 0.1f, 0.2f};
    inFrames = outFrames = 2;
    params.Process(1, loud, &inFrames, out, &outFrames);
    float l = 0, r = 0;
    params.GetMeter(&l, 0);
    params.GetMeter(&r, 1);
    EXPECT_EQ(l, 0.25f);
    EXPECT_EQ(r, 0.5f);
    EXPECT_EQ(params.ReleaseDsp(), S_OK);
    EXPECT_FALSE(params.dsp().prepared());
}
