// The equaliser's parameter object through its interface: slots, factory programs, texts and their
// caps by input rate, typed texts, the controller map and MIDI bytes, SetProgram, the plot handles
// and the plot's design, and the band indexes the handle and plot operations refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "midi_out.h"
#include "paramEq_interface.h"
#include "paramEq_params.h"
#include "param_interface.h"
#include "params_test_support.h"
#include "wave_formats.h"

using namespace paramtest;

namespace {

// The fixture calls through the interface f. connect gives the parameter object a two-channel
// float format at the given rate, which is what the frequency caps are computed from.
class EqParamsTest : public paramtest::EffectParamsTest<EqParams, IEqParams, EqProgram> {
protected:
    IEqParams* f = face;
    WAVEFORMATEX format{};
    void connect(DWORD rate) {
        format = floatFormat(rate, 2);
        params.SetWaveFormat(&format, 0);
    }
    std::string bandText(HRESULT (STDMETHODCALLTYPE IEqParams::*op)(char*, int), int ch) {
        // The buffer starts as "unset", so a format call that writes nothing shows up as a text
        // mismatch.
        char buffer[kParamTextChars] = "unset";
        EXPECT_EQ((f->*op)(buffer, ch), S_OK);
        return buffer;
    }
    float gainHandle(int band) {
        // The result starts at -1, which no handle position can be, so a call that leaves it alone
        // is caught.
        float y = -1.0f;
        EXPECT_EQ(f->GetBandGainHandle(&y, band), S_OK);
        return y;
    }
    float frequencyHandle(int band) {
        float x = -1.0f;
        EXPECT_EQ(f->GetBandFrequencyHandle(&x, band), S_OK);
        return x;
    }
};

} // namespace

TEST_F(EqParamsTest, GroupsHandlesAndPlotOperationsSitAtTheirSlots) {
    const int first[] = {24, 29, 32, 39, 46};
    expectGroupSlots(InterfaceLayout::A, first, 53);
    // The handles sit before Format and Parse inside their groups.
    void** vtbl = *reinterpret_cast<void***>(f);
    using GetBand = HRESULT(STDMETHODCALLTYPE*)(void*, float*, int);
    using FormatBand = HRESULT(STDMETHODCALLTYPE*)(void*, char*, int);
    f->SetBandGain(0.6f, 1);
    float y = 0.0f;
    // Slot 35 reads the gain handle. The band word 0.6 is +3 dB, and the default master adds
    // nothing, giving 0.5 + 3/80.
    EXPECT_EQ(reinterpret_cast<GetBand>(vtbl[35])(f, &y, 1), S_OK);
    EXPECT_FLOAT_EQ(y, 0.5f + 3.0f / 80.0f);
    char buffer[kParamTextChars] = "";
    EXPECT_EQ(reinterpret_cast<FormatBand>(vtbl[37])(f, buffer, 1), S_OK);
    EXPECT_STREQ(buffer, "3.0");
    // Slot 42 is Bass's frequency handle. Bass's default of 100 Hz lands at log10(100/20)/3 on the
    // plot's 20 Hz to 20 kHz axis.
    EXPECT_EQ(reinterpret_cast<GetBand>(vtbl[42])(f, &y, 0), S_OK);
    EXPECT_FLOAT_EQ(y, static_cast<float>(std::log10(100.0 / 20.0) / 3.0));
    EXPECT_EQ(reinterpret_cast<FormatBand>(vtbl[44])(f, buffer, 2), S_OK);
    EXPECT_STREQ(buffer, "2000");
    int count = 0;
    EXPECT_EQ(reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)(void*, int*)>(vtbl[51])(f, &count), S_OK);
    EXPECT_EQ(count, 1);
}

TEST_F(EqParamsTest, FactoryProgramsAsStored) {
    const char* names[5] = {"(default)", "Loudness", "Funky", "Present Voice", "Warm Accoustic"};
    struct Case {
        const char* bandOn;
        const char* frequencies[4];
        const char *q0, *q1;
    };
    // Each row gives the band switches as digits, the four frequency texts, and the Q texts of the
    // two Mid bands.
    const Case cases[5] = {
        {"0000", {"100.0", "500.0", "2000", "8.00"}, "1.00", "1.00"},
        {"1001", {"100.0", "500.0", "2000", "8.00"}, "1.00", "1.00"},
        {"0111", {"100.0", "125.0", "1000", "8.00"}, "1.00", "1.00"},
        {"0110", {"100.0", "700.0", "4000", "8.00"}, "1.41", "1.41"},
        {"0111", {"100.0", "300.0", "6000", "10.00"}, "0.71", "1.41"}, // 9.9999 kHz
    };
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(params.FactoryProgramName(i), names[i]);
        ASSERT_EQ(params.LoadFactoryProgram(i), S_OK);
        const EqProgram p = prog();
        for (int b = 0; b < 4; ++b) {
            // Subtracting '0' turns each digit of the switch string into the 0 or 1 stored in the
            // program.
            EXPECT_EQ(p.bandOn[b], cases[i].bandOn[b] - '0') << names[i] << " band " << b;
            EXPECT_EQ(bandText(&IEqParams::FormatBandFrequency, b), cases[i].frequencies[b]) << names[i];
        }
        EXPECT_EQ(bandText(&IEqParams::FormatBandQ, 0), cases[i].q0) << names[i];
        EXPECT_EQ(bandText(&IEqParams::FormatBandQ, 1), cases[i].q1) << names[i];
    }
    ASSERT_EQ(params.LoadFactoryProgram(4), S_OK);
    // Warm Accoustic also holds Mid 1 at +7.5 dB and the master at -4.5 dB.
    EXPECT_EQ(bandText(&IEqParams::FormatBandGain, 1), "7.5");
    char buffer[kParamTextChars];
    f->FormatGain(buffer);
    EXPECT_STREQ(buffer, "-4.5");
}

TEST_F(EqParamsTest, MappingsTextsAndTypedValues) {
    // Each band's frequency text at 0, 0.5 and 1, by size; no input: nothing capped.
    struct Case {
        int band;
        const char* texts[3];
    };
    // The rows follow Bass 25*16^x Hz, Mid 1 125*16^x Hz, Mid 2 500*16^x Hz and Treble 2*8^x kHz.
    // Treble's middle text is 2*sqrt(8) = 5.66.
    const Case kCases[] = {
        {0, {"25.0", "100.0", "400.0"}},
        {1, {"125.0", "500.0", "2000"}},
        {2, {"500.0", "2000", "8000"}},
        {3, {"2.00", "5.66", "16.0"}},
    };
    const float xs[3] = {0.0f, 0.5f, 1.0f};
    for (const Case& c : kCases)
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(f->SetBandFrequency(xs[i], c.band), S_OK);
            EXPECT_EQ(bandText(&IEqParams::FormatBandFrequency, c.band), c.texts[i])
                << c.band << " " << xs[i];
        }
    // Band gain spans -15 to +15 dB linearly in the word. Q is 0.5*8^x, so the word 0.5 gives
    // 0.5*sqrt(8) = 1.41.
    const char* gains[3] = {"-15.0", "0.0", "15.0"};
    const char* qs[3] = {"0.50", "1.41", "4.00"};
    for (int i = 0; i < 3; ++i) {
        f->SetBandGain(xs[i], 3);
        f->SetBandQ(xs[i], 1);
        EXPECT_EQ(bandText(&IEqParams::FormatBandGain, 3), gains[i]);
        EXPECT_EQ(bandText(&IEqParams::FormatBandQ, 1), qs[i]);
    }

    // Typed texts map back through each band's own mapping; no number changes nothing.
    struct Typed {
        int row, ch;
        const char* text;
        double want; // the stored word
    };
    // The rows run in order on shared state. "abc" keeps the 1.0 left by "20" on the same band,
    // and still returns S_OK.
    const Typed kTyped[] = {
        {EqParams::kRowBandGain, 2, "20", 1.0},
        {EqParams::kRowBandGain, 2, "abc", 1.0},
        {EqParams::kRowBandGain, 0, "-6", 0.3},
        {EqParams::kRowBandFrequency, 1, "1000", std::log(8.0) / std::log(16.0)},
        {EqParams::kRowBandFrequency, 3, "4", 1.0 / 3.0},
        {EqParams::kRowBandFrequency, 0, "0", 0.0},
        {EqParams::kRowBandFrequency, 2, "20000", 1.0},
        {EqParams::kRowBandQ, 0, "2", 2.0 / 3.0},
        {EqParams::kRowBandQ, 1, "-1", 0.0},
    };
    for (const Typed& t : kTyped) {
        HRESULT r = S_OK;
        float got = -1.0f;
        switch (t.row) {
        case EqParams::kRowBandGain:
            r = f->ParseBandGain(t.text, t.ch);
            f->GetBandGain(&got, t.ch);
            break;
        case EqParams::kRowBandFrequency:
            r = f->ParseBandFrequency(t.text, t.ch);
            f->GetBandFrequency(&got, t.ch);
            break;
        default:
            r = f->ParseBandQ(t.text, t.ch);
            f->GetBandQ(&got, t.ch);
            break;
        }
        EXPECT_EQ(r, S_OK);
        EXPECT_NEAR(got, t.want, 1e-6) << t.text << " on " << t.ch;
    }
}

TEST_F(EqParamsTest, CapsFollowTheConnectedRate) {
    struct Case {
        DWORD rate;
        const char *mid2, *treble;
    };
    // Each cap is rate/2.2 for Mid 2 and rate/2.1 for Treble. At 8000 Hz that gives 3636 Hz and
    // 3809.5 Hz, shown as "3.81". 44100 Hz lies between the two low rates, so the caps must lift
    // again.
    const Case kCases[] = {{11025, "5011", "5.25"}, {44100, "8000", "16.0"}, {8000, "3636", "3.81"}};
    f->SetBandFrequency(1.0f, 2);
    f->SetBandFrequency(1.0f, 3);
    for (const Case& c : kCases) {
        connect(c.rate);
        EXPECT_EQ(bandText(&IEqParams::FormatBandFrequency, 2), c.mid2) << c.rate;
        EXPECT_EQ(bandText(&IEqParams::FormatBandFrequency, 3), c.treble) << c.rate;
    }
    // The stored words are not touched by the caps.
    EXPECT_EQ(prog().bandFrequency[3], 1.0f);
}

TEST_F(EqParamsTest, SetProgramMakesSwitchesZeroOrOne) {
    EqProgram p = kEqPresets[1].program;
    // A switch byte of 5 must come back as 1, and a gain word of 7 as 1.0.
    p.bandOn[1] = 5;
    p.bandGain[2] = 7.0f;
    ASSERT_EQ(f->SetProgram(&p), S_OK);
    const EqProgram got = prog();
    const uint8_t want[4] = {1, 1, 0, 1};
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ(got.bandOn[b], want[b]) << b;
    EXPECT_EQ(got.bandGain[2], 1.0f);
    // Loudness switches Bass and Treble on, the peaks stay off.
    ASSERT_EQ(params.LoadFactoryProgram(1), S_OK);
    BYTE on[4];
    for (int b = 0; b < 4; ++b)
        f->GetBandOn(&on[b], b);
    // Reading the switches as bits, 9 means Bass (1) plus Treble (8) on, with both Mid bands off.
    EXPECT_EQ(on[0] + 2 * on[1] + 4 * on[2] + 8 * on[3], 9);
}

TEST_F(EqParamsTest, ControllersAndMidiBytes) {
    MessageWindow editor;
    ASSERT_EQ(params.RegisterEditorWindow(editor.hwnd, 7), S_OK);
    // Each entry is a controller, its value and a third column. The values checked below show
    // controller 0 as the master gain, 1 to 4 as the band gains, 5 to 8 as the frequencies, 9 and
    // 10 as the Qs, and 11 to 14 as the switches.
    const ControllerIn ins[] = {{0, 127, 1000}, {1, 0, 1002},    {4, 127, 1013}, {5, 127, 1003},
                                {8, 0, 1014},   {9, 127, 1007},  {10, 0, 1011},  {11, 127, 1001},
                                {12, 64, 1004}, {14, 127, 1012}, {15, 127, 0},   {13, 127, 1008}};
    ExpectControllersNotify(params, editor, ins);
    EqProgram p = prog();
    EXPECT_EQ(p.gain, 1.0f);
    EXPECT_EQ(p.bandGain[0], 0.0f);
    EXPECT_EQ(p.bandGain[3], 1.0f);
    EXPECT_EQ(p.bandFrequency[0], 1.0f);
    EXPECT_EQ(p.bandFrequency[3], 0.0f);
    EXPECT_EQ(p.bandQ[0], 1.0f);
    EXPECT_EQ(p.bandQ[1], 0.0f);
    EXPECT_EQ(p.bandOn[1], 1);
    // 64 switched Mid 1 on above, and 63 switches it off, so the switch threshold sits between
    // them.
    params.SetMidiController(12, 63 / 127.0f);
    EXPECT_EQ(prog().bandOn[1], 0);

    LoopbackMidi& midi = recordMidi(2);
    f->SendMidiBandOn(2);
    f->SetBandOn(0, 2);
    f->SendMidiBandOn(2);
    f->SetBandGain(0.5f, 1);
    f->SendMidiBandGain(1);
    f->SendMidiBandFrequency(0);
    f->SendMidiBandQ(1);
    f->SendMidiGain();
    // Every message goes out on channel 2, the one given to recordMidi. The band gain word 0.5
    // sends 63 because 63.5 is truncated.
    const std::vector<uint32_t> want = {ControlChangeMessage(2, 13, 127), ControlChangeMessage(2, 13, 0),
                                        ControlChangeMessage(2, 2, 63),   ControlChangeMessage(2, 5, 127),
                                        ControlChangeMessage(2, 10, 0),   ControlChangeMessage(2, 0, 127)};
    EXPECT_EQ(midi.sent, want);
    // Handle drags send nothing.
    midi.sent.clear();
    f->SetBandGainHandle(0.6f, 0);
    f->SetBandFrequencyHandle(0.6f, 0);
    EXPECT_TRUE(midi.sent.empty());
}

TEST_F(EqParamsTest, HandlesInvertTheirGettersAndStopAtTheRange) {
    // The master here is not 0 dB, so the round trip also covers the master offset in the gain
    // handle.
    f->SetGain(0.45f); // -1.5 dB
    for (int band = 0; band < 4; ++band)
        for (float pos : {0.35f, 0.5f, 0.6f}) {
            ASSERT_EQ(f->SetBandGainHandle(pos, band), S_OK);
            EXPECT_NEAR(gainHandle(band), pos, 1e-6) << band;
        }
    const float xs[4][2] = {{0.15f, 0.4f}, {0.4f, 0.6f}, {0.5f, 0.8f}, {0.7f, 0.9f}}; // inside each range
    for (int band = 0; band < 4; ++band)
        for (float pos : xs[band]) {
            ASSERT_EQ(f->SetBandFrequencyHandle(pos, band), S_OK);
            EXPECT_NEAR(frequencyHandle(band), pos, 1e-6) << band;
        }
    // Master -6 dB with Bass +6 dB: the handle sits at 0 dB.
    f->SetGain(0.3f);
    f->SetBandGain(0.7f, 0);
    EXPECT_NEAR(gainHandle(0), 0.5f, 1e-6);
    // The top edge with master 0 dB asks +40 dB; the band stops at +15 dB.
    f->SetGain(0.5f);
    f->SetBandGainHandle(1.0f, 3);
    EXPECT_EQ(prog().bandGain[3], 1.0f);
    EXPECT_NEAR(gainHandle(3), 0.5f + 15.0f / 80.0f, 1e-6);
}

TEST_F(EqParamsTest, BandIndexesOutsideTheBandsAreRefused) {
    const EqProgram before = prog();
    float v = -1.0f;
    const BiquadSection* s = nullptr;
    for (int band : {-1, 4, 10}) {
        EXPECT_EQ(f->SetBandGainHandle(0.7f, band), E_INVALIDARG);
        EXPECT_EQ(f->SetBandFrequencyHandle(0.7f, band), E_INVALIDARG);
        EXPECT_EQ(f->GetBandGainHandle(&v, band), E_INVALIDARG);
        EXPECT_EQ(f->GetBandFrequencyHandle(&v, band), E_INVALIDARG);
        EXPECT_EQ(f->SetBandGain(0.7f, band), E_INVALIDARG);
        EXPECT_EQ(f->SetBandOn(1, band), E_INVALIDARG);
        EXPECT_EQ(f->GetSectionCoefficients(&s, band), E_INVALIDARG);
    }
    // Q indexes count only the two Mid bands, so index 2 is already out of range.
    EXPECT_EQ(f->SetBandQ(0.7f, 2), E_INVALIDARG);
    EXPECT_EQ(v, -1.0f);
    EXPECT_EQ(s, nullptr);
    const EqProgram after = prog();
    // Every refused call must leave the whole program untouched, byte for byte.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_EQ(f->GetBandGainHandle(nullptr, 0), E_POINTER);
    EXPECT_EQ(f->GetBandFrequencyHandle(nullptr, 0), E_POINTER);
    EXPECT_EQ(f->GetSectionCoefficients(nullptr, 0), E_POINTER);
    EXPECT_EQ(f->GetSectionCount(nullptr), E_POINTER);
}

TEST_F(EqParamsTest, ThePlotDesignsItsOwnCopyAtTheInputRate) {
    connect(11025);
    ASSERT_EQ(params.LoadFactoryProgram(2), S_OK); // Funky: three bands
    // Treble is pushed to its top, so the 11025 Hz cap changes its section.
    f->SetBandFrequency(1.0f, 3);
    const BiquadSection* sections[4];
    for (int k = 0; k < 4; ++k)
        ASSERT_EQ(f->GetSectionCoefficients(&sections[k], k), S_OK);
    int count = 0;
    ASSERT_EQ(f->GetSectionCount(&count), S_OK);
    // Funky switches on three bands ("0111"), so three sections are designed.
    EXPECT_EQ(count, 3);
    // The streaming thread's changed flag stays set.
    EXPECT_TRUE(params.IsChanged());
    // The plot's copy must match Derive at the connected rate exactly, not just approximately.
    const EqSettings want = Derive(prog(), 11025);
    for (int k = 0; k < count; ++k) {
        EXPECT_EQ(sections[k]->b0, want.sections[k].b0) << k;
        EXPECT_EQ(sections[k]->a2, want.sections[k].a2) << k;
    }
    // Addresses stay put.
    const BiquadSection* again = nullptr;
    // Asking again for the same band returns the same address.
    f->GetSectionCoefficients(&again, 3);
    EXPECT_EQ(again, sections[3]);
}
