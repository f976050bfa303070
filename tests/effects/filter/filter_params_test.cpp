// The filter's parameter object through its interface: slots, factory programs, texts and their
// limits by mode and input rate, the controller map and MIDI bytes, SetProgram clamping, the plot
// handles and the plot's design.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "descriptor.h"
#include "filter_interface.h"
#include "filter_params.h"
#include "midi_out.h"
#include "param_interface.h"
#include "params_test_support.h"
#include "wave_formats.h"

using namespace paramtest;

namespace {

using Format = HRESULT (STDMETHODCALLTYPE IFilterParams::*)(char*);
using Parse = HRESULT (STDMETHODCALLTYPE IFilterParams::*)(const char*);
using Get = HRESULT (STDMETHODCALLTYPE IFilterParams::*)(float*);
using Set = HRESULT (STDMETHODCALLTYPE IFilterParams::*)(float);

class FilterParamsTest : public paramtest::EffectParamsTest<FilterParams, IFilterParams, FilterProgram> {
protected:
    // Holds the interface pointer under a short name for the member-pointer calls below.
    IFilterParams* f = face;
    // Kept as a member so the structure handed to SetWaveFormat by address stays valid for the
    // whole test.
    WAVEFORMATEX format{};
    void connect(DWORD rate, WORD channels = 1) {
        format = floatFormat(rate, channels);
        params.SetWaveFormat(&format, 0);
    }
    std::string text(Format op) {
        // Starts as "unset", so a formatter that returns S_OK without writing anything shows up in
        // the failure text.
        char buffer[kParamTextChars] = "unset";
        EXPECT_EQ((f->*op)(buffer), S_OK);
        return buffer;
    }
    float value(Get op) {
        // Starts at −1, outside the 0 to 1 word range, so a getter that writes nothing is caught.
        float v = -1.0f;
        EXPECT_EQ((f->*op)(&v), S_OK);
        return v;
    }
};

} // namespace

TEST_F(FilterParamsTest, GroupsAndPlotOperationsSitAtTheirSlots) {
    // These are the first vtable slots of fifteen parameter groups, which the shared helper checks
    // against layout A together with 103.
    const int first[] = {24, 31, 38, 45, 56, 59, 62, 67, 72, 77, 80, 83, 86, 91, 96};
    expectGroupSlots(InterfaceLayout::A, first, 103);
    // A COM object begins with its vtable pointer, so calling slots by index checks the binary
    // layout and not only the named methods.
    void** vtbl = *reinterpret_cast<void***>(f);
    using GetFloat = HRESULT(STDMETHODCALLTYPE*)(void*, float*);
    float y = 0.0f;
    EXPECT_EQ(reinterpret_cast<GetFloat>(vtbl[29])(f, &y), S_OK); // GetGainHandle
    // The gain handle is 0.5625 + 0.375 × gain word; the default word of 0.5 gives 0.75.
    EXPECT_FLOAT_EQ(y, 0.5625f + 0.375f * 0.5f);
    EXPECT_EQ(reinterpret_cast<GetFloat>(vtbl[54])(f, &y), S_OK); // GetUpperEdgeHandle
    int count = 0;
    // Slot 99 takes an int pointer and reports one section for the default program.
    EXPECT_EQ(reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)(void*, int*)>(vtbl[99])(f, &count), S_OK);
    EXPECT_EQ(count, 1);
    // The four plot operations check their arguments.
    const BiquadSection* s = nullptr;
    // Only sections 0 and 1 exist. Index 2 or −1 gives E_INVALIDARG even with a valid out pointer,
    // while a null out pointer with index 0 gives E_POINTER.
    EXPECT_EQ(f->GetSectionCoefficients(&s, 2), E_INVALIDARG);
    EXPECT_EQ(f->GetSectionCoefficients(&s, -1), E_INVALIDARG);
    EXPECT_EQ(f->GetSectionCoefficients(nullptr, 0), E_POINTER);
    EXPECT_EQ(f->GetSectionCount(nullptr), E_POINTER);
    EXPECT_EQ(f->GetMinQ(nullptr), E_POINTER);
    EXPECT_EQ(f->GetDryGain(nullptr), E_POINTER);
    for (Get g :
         {&IFilterParams::GetGainHandle, &IFilterParams::GetMixHandle, &IFilterParams::GetFrequencyHandle,
          &IFilterParams::GetQHandle, &IFilterParams::GetLowerEdgeHandle, &IFilterParams::GetUpperEdgeHandle})
        EXPECT_EQ((f->*g)(nullptr), E_POINTER);
}

TEST_F(FilterParamsTest, FactoryProgramsAsStored) {
    const char* names[7] = {"(Default)", "Reject Hum",    "High Cut", "Low Cut",
                            "Auto Wah",  "Wabbering Wah", "Tremolo"};
    for (int i = 0; i < 7; ++i)
        EXPECT_STREQ(params.FactoryProgramName(i), names[i]);
    // Each program's frequency and Q as their texts show them (no input: nothing capped).
    struct Case {
        int index;
        const char *frequency, *q;
    };
    // Frequencies from 1000 Hz up are shown without decimals and lower ones with one decimal; Q
    // always has two. The default Q "0.71" is 0.5 × 16^0.125.
    const Case cases[] = {{0, "1000", "0.71"},  {1, "50.0", "8.00"},  {2, "8000", "0.71"},
                          {3, "150.0", "0.71"}, {4, "300.0", "2.00"}, {5, "600.0", "4.00"},
                          {6, "1000", "2.00"}};
    for (const Case& c : cases) {
        ASSERT_EQ(params.LoadFactoryProgram(c.index), S_OK);
        EXPECT_EQ(text(&IFilterParams::FormatFrequency), c.frequency) << names[c.index];
        EXPECT_EQ(text(&IFilterParams::FormatQ), c.q) << names[c.index];
    }
    // Program 5 is the Wabbering Wah. Its phase text is 180 × 0.8333 = 150 degrees, and the slope
    // and tracking amount follow the mappings traced in the next test.
    ASSERT_EQ(params.LoadFactoryProgram(5), S_OK);
    const FilterProgram w = prog();
    EXPECT_EQ(w.lfoShape, 2);
    EXPECT_EQ(w.output, 1u);
    EXPECT_EQ(text(&IFilterParams::FormatLfoFrequency), "0.93");
    EXPECT_EQ(text(&IFilterParams::FormatLfoPhase), "150.0");
    EXPECT_EQ(text(&IFilterParams::FormatTrackSlope), "25.0");
    EXPECT_EQ(text(&IFilterParams::FormatTrackAmount), "70.0");
    EXPECT_EQ(text(&IFilterParams::FormatGain), "-5.3");
}

TEST_F(FilterParamsTest, TypedTextsMapBackThroughTheMappings) {
    struct Case {
        const char* name;
        Parse parse;
        Get get;
        int mode;
        const char* typed;
        double stored;
    };
    const double l500 = std::log(500.0);
    // Gain runs from −20 dB at 0 to 20 dB at 1, but not linearly, since 3 dB is 0.6. Frequency is
    // ln(f / 20) / ln 500, clamped, so 0 and −5 give 0 and 20000 gives 1. Q is 0.5 × 16^word in
    // modes 0 and 1, so 2 gives 0.5, and 64^word / 8 in mode 3, so 1 gives 0.5. Phase is 180
    // degrees per unit, slope is 10 + 90 × word, and tracking amount is 200 × word − 100.
    const Case cases[] = {
        {"gain -20", &IFilterParams::ParseGain, &IFilterParams::GetGain, 0, "-20", 0.0},
        {"gain 20", &IFilterParams::ParseGain, &IFilterParams::GetGain, 0, "20", 1.0},
        {"gain 3", &IFilterParams::ParseGain, &IFilterParams::GetGain, 0, "3", 0.6},
        {"mix", &IFilterParams::ParseMix, &IFilterParams::GetMix, 0, "25", 0.25},
        {"frequency 0", &IFilterParams::ParseFrequency, &IFilterParams::GetFrequency, 0, "0", 0.0},
        {"frequency -5", &IFilterParams::ParseFrequency, &IFilterParams::GetFrequency, 0, "-5", 0.0},
        {"frequency 20000", &IFilterParams::ParseFrequency, &IFilterParams::GetFrequency, 0, "20000", 1.0},
        {"frequency 1500", &IFilterParams::ParseFrequency, &IFilterParams::GetFrequency, 0, "1500",
         std::log(75.0) / l500},
        {"Q 2 in LP", &IFilterParams::ParseQ, &IFilterParams::GetQ, 0, "2", 0.5},
        {"Q 1 in BR", &IFilterParams::ParseQ, &IFilterParams::GetQ, 3, "1", 0.5},
        {"Q 0", &IFilterParams::ParseQ, &IFilterParams::GetQ, 1, "0", 0.0},
        {"LFO frequency", &IFilterParams::ParseLfoFrequency, &IFilterParams::GetLfoFrequency, 0, "2", 0.5},
        {"LFO amount", &IFilterParams::ParseLfoAmount, &IFilterParams::GetLfoAmount, 0, "40", 0.4},
        {"LFO phase", &IFilterParams::ParseLfoPhase, &IFilterParams::GetLfoPhase, 0, "90", 0.5},
        {"slope", &IFilterParams::ParseTrackSlope, &IFilterParams::GetTrackSlope, 0, "50", 40.0 / 90.0},
        {"track amount", &IFilterParams::ParseTrackAmount, &IFilterParams::GetTrackAmount, 0, "40", 0.7},
    };
    for (const Case& c : cases) {
        // Reloading program 0 for each case restores the defaults, and the mode is set before
        // parsing because the Q mapping depends on it.
        ASSERT_EQ(params.LoadFactoryProgram(0), S_OK);
        f->SetMode(c.mode);
        EXPECT_EQ((f->*c.parse)(c.typed), S_OK) << c.name;
        EXPECT_NEAR(value(c.get), c.stored, 1e-6) << c.name;
        // Text without a number changes nothing.
        EXPECT_EQ((f->*c.parse)("abc"), S_OK) << c.name;
        EXPECT_NEAR(value(c.get), c.stored, 1e-6) << c.name;
    }
    // The frequency's text by size.
    f->ParseFrequency("1500");
    // 1500 is shown without a decimal and 523.4 keeps one, following the rule by size.
    EXPECT_EQ(text(&IFilterParams::FormatFrequency), "1500");
    f->ParseFrequency("523.4");
    EXPECT_EQ(text(&IFilterParams::FormatFrequency), "523.4");
}

TEST_F(FilterParamsTest, LimitsFollowTheModeAndTheInputRate) {
    struct Case {
        const char* name;
        DWORD rate; // 0: nothing connected
        int mode;
        float frequency, q;
        const char *frequencyText, *qText;
        double minQ;
    };
    // This is f F / (F² − f²) with f at the 8820 Hz cap (0.4 × 22,050) and F = 10,500 Hz, about
    // 2.853, which is the "2.85" shown. Its word is log64(8 × 2.853), about 0.752.
    const double qmin22k = 8820.0 * 10500.0 / (10500.0 * 10500.0 - 8820.0 * 8820.0);
    const double minQWord22k = std::log10(8.0 * qmin22k) / std::log10(64.0);
    // At 22,050 Hz a Q word of 0.5 (Q 1) is raised to the bound, while 0.9 reads 64^0.9 / 8 = 5.28
    // and is left alone. In mode 2 with no input, the word 0.125 reads 64^0.125 / 8 = 0.21. A
    // negative expected minQ, either −1 or the 1 kHz case's value of about −0.23, skips the
    // comparison below.
    const Case cases[] = {
        {"LP at 11,025 Hz", 11025, 0, 1.0f, 0.125f, "5011", "0.71", 0.0},
        {"BP at 11,025 Hz", 11025, 2, 1.0f, 0.5f, "4410", nullptr, -1.0},
        {"LP at 44,100 Hz", 44100, 0, 1.0f, 0.125f, "10000", "0.71", 0.0},
        {"BP at 44,100 Hz, 1 kHz", 44100, 2, 0.629488289f, 0.0f, "1000", nullptr,
         std::log10(8.0 * 1000.0 * 21000.0 / (21000.0 * 21000.0 - 1e6)) / std::log10(64.0)},
        {"BP at 22,050 Hz, bound", 22050, 2, 1.0f, 0.5f, "8820", "2.85", minQWord22k},
        {"BR at 22,050 Hz, above the bound", 22050, 3, 1.0f, 0.9f, "8820", "5.28", minQWord22k},
        {"LP to BP keeps the word", 0, 2, 0.629488289f, 0.125f, "1000", "0.21", 0.0},
        {"BP with no input", 0, 2, 1.0f, 0.1f, "10000", "0.19", 0.0},
    };
    for (const Case& c : cases) {
        // Each case gets a new object, so no cap or word carries over from an earlier case.
        FilterParams fresh;
        IFilterParams* p = reinterpret_cast<IFilterParams*>(fresh.privateInterface());
        WAVEFORMATEX fmt = floatFormat(c.rate, 1);
        if (c.rate) fresh.SetWaveFormat(&fmt, 0);
        // Frequency and Q are stored before the mode, so the mode change applies its caps to words
        // that are already there.
        p->SetFrequency(c.frequency);
        p->SetQ(c.q);
        p->SetMode(c.mode);
        char buffer[kParamTextChars];
        p->FormatFrequency(buffer);
        EXPECT_STREQ(buffer, c.frequencyText) << c.name;
        if (c.qText) {
            p->FormatQ(buffer);
            EXPECT_STREQ(buffer, c.qText) << c.name;
        }
        float minQ = -2.0f;
        EXPECT_EQ(p->GetMinQ(&minQ), S_OK);
        if (c.minQ >= 0.0) {
            EXPECT_NEAR(minQ, c.minQ, 1e-5) << c.name;
        }
        // The mode changes back: no stale cap.
        p->SetMode(0);
        p->FormatFrequency(buffer);
        // Back in mode 0 the text follows the stored word again: below 1.0 it stays at 1000 Hz,
        // and at 1.0 it is the mode 0 cap of 5011 Hz at 11,025 Hz and 10 kHz otherwise.
        EXPECT_STREQ(buffer, c.frequency < 1.0f ? "1000" : c.rate == 11025 ? "5011" : "10000") << c.name;
    }
}

TEST_F(FilterParamsTest, ControllersAndMidiBytes) {
    MessageWindow editor;
    ASSERT_EQ(params.RegisterEditorWindow(editor.hwnd, 7), S_OK);
    // Each entry gives a controller, a value from 0 to 127 and the number the helper matches
    // against the editor's notification; for controller 15 that number is 0.
    const ControllerIn ins[] = {{4, 127, 1004}, {10, 127, 1010}, {9, 127, 1011},
                                {11, 63, 1008}, {8, 64, 1009},   {14, 127, 1014},
                                {5, 0, 1005},   {15, 127, 0},    {2, 127, 1002}};
    ExpectControllersNotify(params, editor, ins);
    FilterProgram p = prog();
    // Controller 4 at 127 selects the last mode, 3. Controller 5 at 0 gives poles 0, controller 2
    // at 127 gives frequency word 1, and controller 11 at 63 leaves Output at 0.
    EXPECT_EQ(p.mode, 3);
    EXPECT_EQ(p.lfoShape, 3);
    EXPECT_EQ(p.lfoDest, 2);
    EXPECT_EQ(p.trackDest, 2);
    EXPECT_EQ(p.output, 0u);
    EXPECT_EQ(p.poles, 0);
    EXPECT_FLOAT_EQ(p.frequency, 1.0f);
    // Together with 63 leaving it off, this shows that 64 is the smallest value that turns Output
    // on.
    params.SetMidiController(11, 64 / 127.0f);
    EXPECT_EQ(prog().output, 1u);

    LoopbackMidi midi;
    params.SetMidiOut(&midi);
    params.SetMidiOutChannel(3);
    f->SetLfoShape(3);
    f->SendMidiLfoShape();
    f->SetLfoDest(2);
    f->SendMidiLfoDest();
    f->SetMode(1);
    f->SendMidiMode();
    f->SendMidiOutput();
    f->SetGain(0.5f);
    f->SendMidiGain();
    f->SetTrackAmount(1.0f);
    f->SendMidiTrackAmount();
    // The messages are expected in call order on channel 3. Gain 0.5 is sent as 63, tracking
    // amount 1 as 127, and the Output of 1 set by controller 11 above as 127.
    const std::vector<uint32_t> want = {ControlChangeMessage(3, 10, 111), ControlChangeMessage(3, 9, 105),
                                        ControlChangeMessage(3, 4, 47),   ControlChangeMessage(3, 11, 127),
                                        ControlChangeMessage(3, 0, 63),   ControlChangeMessage(3, 13, 127)};
    EXPECT_EQ(midi.sent, want);
    // Detached before the local loopback goes out of scope at the end of the test.
    params.SetMidiOut(nullptr);
}

TEST_F(FilterParamsTest, SetProgramClampsEveryWord) {
    // Starts from preset 6, the Tremolo, and pushes eight words out of their ranges.
    FilterProgram p = kFilterPresets[6].program;
    p.gain = kNaN;
    p.mix = 2.0f;
    p.frequency = -1.0f;
    p.mode = 7;
    p.poles = -3;
    p.lfoDest = 5;
    p.output = 5;
    p.trackDest = -1;
    ASSERT_EQ(f->SetProgram(&p), S_OK);
    const FilterProgram got = prog();
    // A NaN gain lands at 0, and every other word is clamped to its nearest end.
    EXPECT_EQ(got.gain, 0.0f);
    EXPECT_EQ(got.mix, 1.0f);
    EXPECT_EQ(got.frequency, 0.0f);
    EXPECT_EQ(got.mode, 3);
    EXPECT_EQ(got.poles, 0);
    EXPECT_EQ(got.lfoDest, 2);
    EXPECT_EQ(got.lfoShape, 3); // the Tremolo keeps its sine
    EXPECT_EQ(got.output, 1u);
    EXPECT_EQ(got.trackDest, 0);
}

TEST_F(FilterParamsTest, EachHandleSetterInvertsItsGetter) {
    struct Case {
        const char* name;
        int mode;
        float gain, mix;
        Set set;
        Get get;
        float position;
    };
    const Case cases[] = {
        {"gain", 0, 0.5f, 1.0f, &IFilterParams::SetGainHandle, &IFilterParams::GetGainHandle, 0.7f},
        {"dry level", 0, 0.6f, 0.5f, &IFilterParams::SetMixHandle, &IFilterParams::GetMixHandle, 0.6f},
        {"frequency", 0, 0.5f, 1.0f, &IFilterParams::SetFrequencyHandle, &IFilterParams::GetFrequencyHandle,
         0.4f},
        {"resonance", 0, 0.5f, 0.8f, &IFilterParams::SetQHandle, &IFilterParams::GetQHandle, 0.8f},
        {"lower edge", 2, 0.5f, 1.0f, &IFilterParams::SetLowerEdgeHandle, &IFilterParams::GetLowerEdgeHandle,
         0.45f},
        {"upper edge", 3, 0.5f, 1.0f, &IFilterParams::SetUpperEdgeHandle, &IFilterParams::GetUpperEdgeHandle,
         0.6f},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(params.LoadFactoryProgram(0), S_OK);
        // The state is set before each handle setter because the handle positions depend on mode,
        // gain, mix and frequency.
        f->SetMode(c.mode);
        f->SetGain(c.gain);
        f->SetMix(c.mix);
        f->SetFrequency(0.55f);
        EXPECT_EQ((f->*c.set)(c.position), S_OK) << c.name;
        EXPECT_NEAR(value(c.get), c.position, 1e-4) << c.name;
    }
    // Mix 1: no dry level; Mix 0: the resonance handle does nothing.
    ASSERT_EQ(params.LoadFactoryProgram(0), S_OK);
    // Program 0 has mix 1, so there is no dry signal and the dry-level handle reads 0.
    EXPECT_EQ(value(&IFilterParams::GetMixHandle), 0.0f);
    f->SetMix(0.0f);
    const float q = value(&IFilterParams::GetQ);
    // At mix 0 the resonance setter still returns S_OK but leaves the Q word unchanged.
    EXPECT_EQ(f->SetQHandle(0.9f), S_OK);
    EXPECT_EQ(value(&IFilterParams::GetQ), q);
}

TEST_F(FilterParamsTest, PlotDesignsACopyOfTheCurrentSlot) {
    f->SetMix(0.5f);
    // Poles 3 is 4 pol, which needs two biquad sections.
    f->SetPoles(3);
    int count = 0;
    ASSERT_EQ(f->GetSectionCount(&count), S_OK);
    EXPECT_EQ(count, 2);
    // The streaming thread's changed flag is left for it.
    EXPECT_TRUE(params.IsChanged());
    float dry = 0.0f;
    f->GetDryGain(&dry);
    EXPECT_FLOAT_EQ(dry, 0.5f);
    // At 44,100 Hz with nothing connected: LP 4 pol at 1 kHz, Q 0.707, wet gain 0.5.
    BiquadSection want[2];
    // The reference uses mode 0, poles 3, 20 × 500^0.629488 = 1000 Hz, Q 0.5 × 16^0.125 ≈ 0.707,
    // wet gain 0.5 and 44,100 Hz.
    filter::DesignSections(0, 3, 20.0 * std::pow(500.0, static_cast<double>(0.629488289f)),
                           0.5 * std::pow(16.0, 0.125), 0.5, 44100.0, want);
    for (int i = 0; i < 2; ++i) {
        const BiquadSection* s = nullptr;
        ASSERT_EQ(f->GetSectionCoefficients(&s, i), S_OK);
        EXPECT_NEAR(s->b0, want[i].b0, 1e-9);
        EXPECT_NEAR(s->a1, want[i].a1, 1e-9);
        EXPECT_NEAR(s->a2, want[i].a2, 1e-9);
    }
}
