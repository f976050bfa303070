// The distortion's parameter object through its interface: layout-B slots, the texts and parse
// rules of the seven groups from their formulas, the setters' clamping and flags, factory
// programs, SetProgram, the controller map and MIDI sends, the own meters as block sequences,
// and the program file and persisted state sizes.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "descriptor.h"
#include "distortion_interface.h"
#include "distortion_params.h"
#include "files/program_format.h"
#include "midi_out.h"
#include "param_interface.h"
#include "params_test_support.h"
#include "signals.h"
#include "wave_formats.h"

using namespace paramtest;

namespace {

using testkit::bits;

using P = IDistortionParams;
// Adds the formula that turns a stored word (0 to 1) into the number its text shows.
struct Group : paramtest::GroupMembers<P> {
    double (*display)(double stored);
};
// Gain and Volume: 0 to 1 maps to -15 to +15 dB, so 0.3 shows -6 and 0.5333333 shows 1.0.
double level(double x) {
    return (x - 0.5) * 30;
}
double percent(double x) {
    return x * 100;
}
// Index order is Gain, Distortion, Zero, Asymmetry, Clipback, Softclip, Volume; Asymmetry maps 0
// to 1 onto -100 to +100, so 0.3 shows -40.
const Group kGroups[7] = {
    {"Gain", &P::GetGain, &P::SetGain, &P::SendMidiGain, &P::FormatGain, &P::ParseGain, level},
    {"Distortion", &P::GetDistortion, &P::SetDistortion, &P::SendMidiDistortion, &P::FormatDistortion,
     &P::ParseDistortion, percent},
    {"Zero", &P::GetZero, &P::SetZero, &P::SendMidiZero, &P::FormatZero, &P::ParseZero, percent},
    {"Asymmetry", &P::GetAsymmetry, &P::SetAsymmetry, &P::SendMidiAsymmetry, &P::FormatAsymmetry,
     &P::ParseAsymmetry, [](double x) { return (x - 0.5) * 200; }},
    {"Clipback", &P::GetClipback, &P::SetClipback, &P::SendMidiClipback, &P::FormatClipback,
     &P::ParseClipback, percent},
    {"Softclip", &P::GetSoftclip, &P::SetSoftclip, &P::SendMidiSoftclip, &P::FormatSoftclip,
     &P::ParseSoftclip, percent},
    {"Volume", &P::GetVolume, &P::SetVolume, &P::SendMidiVolume, &P::FormatVolume, &P::ParseVolume, level},
};

// The expected text is the display value printed with "%2.1f", one decimal place.
std::string reference(double display) {
    char text[64];
    std::snprintf(text, sizeof text, "%2.1f", display);
    return text;
}

class DistortionParamsTest
    : public paramtest::GroupParamsTest<DistortionParams, P, DistortionProgram, kGroups> {};

} // namespace

TEST_F(DistortionParamsTest, LayoutBSlotsByIndex) {
    const ParamTable& t = params.paramTable();
    for (int row = 0; row < DistortionParams::kRowCount; ++row)
        EXPECT_EQ(GroupFirstSlot(t, row, InterfaceLayout::B), 15 + 5 * row) << "case " << t.rows[row].name;
    EXPECT_EQ(InterfaceSlotCount(t, InterfaceLayout::B), 56);
    // Calls go through raw vtable indexes, so the test checks the binary slot order rather than
    // the declared method names.
    void** vtbl = *reinterpret_cast<void***>(d);
    using GetF = HRESULT(STDMETHODCALLTYPE*)(void*, float*);
    using ParseF = HRESULT(STDMETHODCALLTYPE*)(void*, const char*);
    using MeterF = HRESULT(STDMETHODCALLTYPE*)(void*, float*, int);
    using ResetF = HRESULT(STDMETHODCALLTYPE*)(void*);
    float gain = 0;
    EXPECT_EQ(reinterpret_cast<GetF>(vtbl[15])(d, &gain), S_OK);
    EXPECT_EQ(gain, 0.5f);
    // Slot 49 is Volume's parse: "3" dB stores 0.5 + 3 / 30 = 0.6.
    EXPECT_EQ(reinterpret_cast<ParseF>(vtbl[49])(d, "3"), S_OK);
    EXPECT_EQ(get(6), 0.6f);
    float meter = -1;
    // Slot 50 is a meter read taking a channel: channel 1 is accepted and channel 2 is rejected
    // with E_INVALIDARG.
    EXPECT_EQ(reinterpret_cast<MeterF>(vtbl[50])(d, &meter, 1), S_OK);
    EXPECT_EQ(meter, 0.0f);
    EXPECT_EQ(reinterpret_cast<MeterF>(vtbl[50])(d, &meter, 2), E_INVALIDARG);
    EXPECT_EQ(reinterpret_cast<ResetF>(vtbl[55])(d), S_OK);
}

TEST_F(DistortionParamsTest, TextsParseAndSetters) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    enum Op { Parse, Format, Set };
    struct Case {
        Op op;
        int group;
        const char* typed; // Parse
        // Every case starts from factory program 0, whose words are 0.5, 0.5, 0.4, 0.5, 0.4247425,
        // 0.5 and 0.5.
        float value;       // Format: the stored word; Set: the argument
        float stored;      // the word afterwards
        bool changes;      // changed and dirty set
    } cases[] = {
        {Parse, 3, "-100", 0, 0.0f, true},      {Parse, 3, "40", 0, 0.7f, true},
        {Parse, 0, "7.5", 0, 0.75f, true},      {Parse, 6, "-15", 0, 0.0f, true},
        {Parse, 1, "33", 0, 0.33f, true},       {Parse, 4, "250", 0, 1.0f, true},
        {Parse, 5, "abc", 0, 0.5f, false},      {Parse, 2, "", 0, 0.4f, false},
        {Format, 3, nullptr, 0.3f, 0.3f, true}, {Set, 1, nullptr, 1.7f, 1.0f, true},
        {Set, 2, nullptr, -0.2f, 0.0f, true},   {Set, 0, nullptr, nan, 0.0f, true},
        {Set, 6, nullptr, 0.5f, 0.5f, false},
    };
    for (const Case& c : cases) {
        const Group& g = kGroups[c.group];
        ASSERT_EQ(params.LoadFactoryProgram(0), S_OK);
        // A Format case stores its value before the flags are cleared, so only the text is
        // checked, not the flags.
        if (c.op == Format) (d->*g.set)(c.value);
        params.ClearDirty();
        DistortionProgram snapshot;
        params.SnapshotProgram(&snapshot); // clears the changed flag
        if (c.op == Parse) {
            EXPECT_EQ((d->*g.parse)(c.typed), S_OK) << "case " << g.name << " " << c.typed;
        }
        if (c.op == Set) {
            EXPECT_EQ((d->*g.set)(c.value), S_OK) << "case " << g.name << " " << c.value;
        }
        const std::string what = std::string(g.name) + " " + (c.typed ? c.typed : std::to_string(c.value));
        // Words are compared bit for bit, so a -0.0 or a slightly different rounding would fail.
        EXPECT_EQ(bits(get(c.group)), bits(c.stored)) << "case " << what;
        EXPECT_EQ(text(c.group), reference(g.display(c.stored))) << "case " << what;
        if (c.op != Format) {
            EXPECT_EQ(params.IsDirty(), c.changes) << "case " << what;
            EXPECT_EQ(params.IsChanged(), c.changes) << "case " << what;
        }
    }
    d->SetAsymmetry(0.3f);
    EXPECT_EQ(text(3), "-40.0");
    // Every parameter's text at 0, 0.5 and 1.
    for (int g = 0; g < 7; ++g)
        for (float x : {0.0f, 0.5f, 1.0f}) {
            (d->*kGroups[g].set)(x);
            EXPECT_EQ(text(g), reference(kGroups[g].display(x))) << "case " << kGroups[g].name << " " << x;
        }
    // After the loop every group holds 1, so Gain shows 15.0 and Asymmetry shows 100.0.
    EXPECT_EQ(text(0), "15.0");
    EXPECT_EQ(text(3), "100.0");
    // Null out or in pointers are refused with E_POINTER rather than dereferenced.
    EXPECT_EQ(d->ParseZero(nullptr), E_POINTER);
    EXPECT_EQ(d->FormatZero(nullptr), E_POINTER);
    EXPECT_EQ(d->GetZero(nullptr), E_POINTER);
}

// The factory programs by the texts their words show through the groups' formulas.
TEST_F(DistortionParamsTest, FactoryPrograms) {
    struct Row {
        const char* name;
        const char* texts[7];
    } rows[] = {
        {"(Default)", {"0.0", "50.0", "40.0", "0.0", "42.5", "50.0", "0.0"}},
        {"Drums", {"0.0", "66.7", "31.7", "-40.0", "36.9", "40.1", "1.0"}},
        {"Guitar", {"0.0", "50.0", "60.0", "40.0", "42.5", "57.5", "0.0"}},
        {"Vocal", {"0.0", "33.3", "26.4", "60.0", "47.6", "55.1", "0.0"}},
        {"Classic Comp", {"0.0", "50.0", "31.7", "0.0", "50.0", "57.5", "0.0"}},
        {"Light Comp", {"0.0", "66.7", "20.0", "40.0", "42.5", "57.5", "0.0"}},
        {"Heavy Comp", {"0.0", "33.3", "60.0", "40.0", "32.5", "50.0", "0.0"}},
    };
    expectFactoryTexts(rows);
}

TEST_F(DistortionParamsTest, SetProgramClampsEveryWordAndNotifiesNobody) {
    MessageWindow w;
    ASSERT_EQ(d->RegisterEditorWindow(w.hwnd, 32700), S_OK);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each word tests one clamp: NaN and -inf become 0, -2 becomes 0, 3 and inf become 1, 0.25 is
    // kept, and 1.0000001 becomes 1.
    const DistortionProgram wild = {nan, -2.0f, 3.0f, inf, -inf, 0.25f, 1.0000001f};
    params.ClearDirty();
    ASSERT_EQ(d->SetProgram(&wild), S_OK);
    const DistortionProgram p = prog();
    const float expected[7] = {0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.25f, 1.0f};
    uint32_t words[7];
    // The program is read as seven raw 32-bit words in field order, so the expected values are
    // checked bit for bit.
    memcpy(words, &p, sizeof words);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(words[i], bits(expected[i])) << "case word " << i;
    EXPECT_TRUE(params.IsDirty());
    EXPECT_TRUE(params.IsChanged());
    // SetProgram marks the program dirty and changed but posts nothing to the registered editor
    // window.
    EXPECT_TRUE(w.commands().empty());
}

TEST_F(DistortionParamsTest, ControllersAndMidiOut) {
    MessageWindow w;
    ASSERT_EQ(d->RegisterEditorWindow(w.hwnd, 32700), S_OK);
    const float values[7] = {1.0f, 0.0f, 0.25f, 0.75f, 0.6f, 0.1f, 0.9f};
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(d->SetMidiController(c, values[c]), S_OK) << "case controller " << c;
        // Controller c notifies only control 1002 + c, the Gain fader through the Volume fader in
        // the page's layout.
        EXPECT_EQ(w.controls(), std::vector<int>{1002 + c}) << "case controller " << c;
        EXPECT_EQ(get(c), values[c]) << "case controller " << c;
    }
    // Controller numbers outside 0 to 6 move no parameter and notify nothing.
    expectControllersMoveNothing(w, {7, 31, 127, 128, -1}, 0.5f);

    // Each group sends its own controller, trunc(x * 127), on the MIDI-Out channel; a closed
    // output sends nothing.
    LoopbackMidi midi;
    params.SetMidiOut(&midi);
    for (int channel : {0, 9}) {
        midi.sent.clear();
        params.SetMidiOutChannel(channel);
        const float sent[7] = {0.999f, 0.5f, 0.0f, 1.0f, 0.3f, 0.77f, 0.01f};
        for (int g = 0; g < 7; ++g) {
            (d->*kGroups[g].set)(sent[g]);
            EXPECT_EQ((d->*kGroups[g].sendMidi)(), S_OK);
        }
        ASSERT_EQ(midi.sent.size(), 7u);
        for (int g = 0; g < 7; ++g) {
            // The data byte is truncated, not rounded: 0.999 * 127 = 126.87 sends 126, and 0.01 *
            // 127 = 1.27 sends 1.
            const uint32_t data = static_cast<uint32_t>(static_cast<int>(sent[g] * 127.0));
            // A control change packs status 0xB0 plus the channel in the low byte, the group index
            // as the controller number in the next byte, and the value in the third.
            EXPECT_EQ(midi.sent[g],
                      (0xB0u | static_cast<uint32_t>(channel)) | static_cast<uint32_t>(g) << 8 | data << 16)
                << "case " << kGroups[g].name << " channel " << channel;
        }
    }
    midi.open = false;
    midi.sent.clear();
    // Sending on a closed output still returns S_OK; it just sends nothing.
    EXPECT_EQ(d->SendMidiAsymmetry(), S_OK);
    EXPECT_TRUE(midi.sent.empty());
    params.SetMidiOut(nullptr);
}

TEST_F(DistortionParamsTest, ClipbackAndSoftclipChangeTheProgramNotTheSound) {
    const WAVEFORMATEX format = floatFormat(44100, 2);
    ASSERT_EQ(params.PrepareDsp(&format, &format), S_OK);
    std::vector<float> in(2 * 512);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<float>(1.3 * std::sin(0.01 * static_cast<double>(i)));
    auto block = [&] {
        std::vector<float> out(in.size());
        int n = 512, room = 512;
        EXPECT_EQ(params.Process(1, in.data(), &n, out.data(), &room), 0);
        // The room stays at 512, so the output has as many frames as the input.
        EXPECT_EQ(room, 512);
        return out;
    };
    const std::vector<float> before = block();
    LoopbackMidi midi;
    params.SetMidiOut(&midi);
    for (int g : {4, 5}) {
        params.ClearDirty();
        (d->*kGroups[g].set)(0.9f);
        (d->*kGroups[g].sendMidi)();
        EXPECT_TRUE(params.IsDirty()) << "case " << kGroups[g].name;
        const std::vector<float> after = block();
        EXPECT_EQ(memcmp(after.data(), before.data(), before.size() * sizeof(float)), 0)
            << "case " << kGroups[g].name;
    }
    EXPECT_EQ(midi.sent.size(), 2u);
    params.SetMidiOut(nullptr);
    EXPECT_EQ(params.ReleaseDsp(), S_OK);
}

TEST_F(DistortionParamsTest, OwnMetersShowThePeakSinceTheLastRead) {
    // The identity curve (D 0, Z 0, A 0.5): the output meters see the input's peaks.
    const DistortionProgram identity = {0.5f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f};
    ASSERT_EQ(d->SetProgram(&identity), S_OK);
    const EffectParams::MeterSide kSide[2] = {EffectParams::MeterSide::Input,
                                              EffectParams::MeterSide::Output};

    for (int channels : {1, 2}) {
        // A new instance for each channel count makes every meter and hold start from 0.
        DistortionParams fresh;
        P* f = reinterpret_cast<P*>(fresh.privateInterface());
        ASSERT_EQ(f->SetProgram(&identity), S_OK);
        const WAVEFORMATEX format = floatFormat(44100, static_cast<WORD>(channels));
        ASSERT_EQ(fresh.PrepareDsp(&format, &format), S_OK);
        // Left peaks at `left`, right (stereo) at half of it.
        auto block = [&](float left) {
            std::vector<float> in(64 * channels, 0.0f), out(in.size());
            in[10 * channels] = -left;
            if (channels == 2) in[20 * channels + 1] = 0.5f * left;
            int n = 64, room = 64;
            EXPECT_EQ(fresh.Process(1, in.data(), &n, out.data(), &room), 0);
        };
        // The level as it stands, without marking it read.
        auto level = [&](int side, int ch) { return fresh.OwnMeter(kSide[side]).level(ch); };
        const std::string what = channels == 1 ? "mono" : "stereo";
        // In mono both channel levels read the left channel's value, so the right-channel factor
        // is 1.
        const float right = channels == 1 ? 1.0f : 0.5f; // mono: both levels the same

        block(0.8f);
        float v = -1;
        // Reading the input meter marks only the input side, so the next block resets the input
        // level while the output keeps accumulating.
        EXPECT_EQ(f->GetInputMeter(&v, 0), S_OK); // the input side is read
        EXPECT_FLOAT_EQ(v, 0.8f) << "case " << what;
        block(0.3f);
        EXPECT_FLOAT_EQ(level(0, 0), 0.3f) << "case " << what << ": read, so the block starts from 0";
        EXPECT_FLOAT_EQ(level(0, 1), 0.3f * right) << "case " << what;
        EXPECT_FLOAT_EQ(level(1, 0), 0.8f) << "case " << what << ": the unread output holds its peak";
        EXPECT_FLOAT_EQ(level(1, 1), 0.8f * right) << "case " << what;
        block(0.1f);
        EXPECT_FLOAT_EQ(level(0, 0), 0.3f) << "case " << what << ": not read since, so it holds";
        float hold = -1;
        EXPECT_EQ(f->GetInputPeakHold(&hold), S_OK);
        EXPECT_FLOAT_EQ(hold, 0.8f) << "case " << what;
        // Resetting the output hold leaves the input hold, still 0.8, untouched.
        EXPECT_EQ(f->ResetOutputPeakHold(), S_OK);
        EXPECT_EQ(f->GetOutputPeakHold(&hold), S_OK);
        EXPECT_EQ(hold, 0.0f) << "case " << what;
        // Marks the output read, so the next block's peak of 0.2 becomes both the output level and
        // the new hold.
        EXPECT_EQ(f->GetOutputMeter(&v, 1), S_OK);
        block(0.2f);
        EXPECT_EQ(f->GetOutputPeakHold(&hold), S_OK);
        EXPECT_FLOAT_EQ(hold, 0.2f) << "case " << what << ": the peak of the levels since the reset";
        EXPECT_EQ(f->GetInputPeakHold(&hold), S_OK);
        EXPECT_FLOAT_EQ(hold, 0.8f) << "case " << what << ": the other side's hold stays";
        EXPECT_EQ(fresh.ReleaseDsp(), S_OK);
    }
}

TEST_F(DistortionParamsTest, NonFiniteInputReadsAsSilenceInTheOutputAndTheMeters) {
    // The filter hands the distortion every block as it is: the block routine reads NaN and
    // infinities as 0, so output and meters are those of the block with zeros in their place.
    EXPECT_TRUE(params.ReadsNonFiniteAsZero());
    const WAVEFORMATEX format = floatFormat(44100, 2);
    const testkit::NonFiniteBlock in = testkit::nonFiniteSine(2 * 300);
    auto run = [&](const std::vector<float>& block, float meters[4]) {
        // Each run uses a new instance so the two runs' meters begin alike.
        DistortionParams fresh;
        EXPECT_EQ(fresh.PrepareDsp(&format, &format), S_OK);
        // The output is filled with -9 first, so a sample the block fails to write shows up in the
        // comparison.
        std::vector<float> out(block.size(), -9.0f);
        int n = 300, room = 300;
        EXPECT_EQ(fresh.Process(1, block.data(), &n, out.data(), &room), 0);
        for (int side = 0; side < 2; ++side)
            for (int ch = 0; ch < 2; ++ch)
                meters[2 * side + ch] = fresh.OwnMeter(static_cast<EffectParams::MeterSide>(side)).level(ch);
        EXPECT_EQ(fresh.ReleaseDsp(), S_OK);
        return out;
    };
    float got[4], want[4];
    const std::vector<float> out = run(in.samples, got);
    const std::vector<float> reference = run(in.zeroed, want);
    // The run with NaN and infinities must match the zero-filled run bit for bit, in the samples
    // and in the four meter levels.
    EXPECT_EQ(memcmp(out.data(), reference.data(), out.size() * sizeof(float)), 0);
    EXPECT_EQ(memcmp(got, want, sizeof got), 0) << got[0] << " " << got[1] << " " << got[2] << " " << got[3];
}

TEST_F(DistortionParamsTest, ProgramFileAndPersistedStateSizes) {
    const ProgramFormat format = ProgramFormatOf(kPyrelDistortion);
    // 28 bytes is seven 32-bit floats, one per parameter; the persisted state takes 52 bytes.
    EXPECT_EQ(format.programBytes, 28u);
    EXPECT_EQ(format.fxpParamCount, 7u);
    EXPECT_EQ(PersistedStateBytes(format.programBytes), 52u);

    ASSERT_EQ(params.LoadFactoryProgram(1), S_OK);
    wchar_t dir[MAX_PATH], path[MAX_PATH];
    ASSERT_NE(GetTempPathW(MAX_PATH, dir), 0u);
    // GetTempFileNameW creates the file, and the narrow path is needed because the program file
    // calls take a char path.
    ASSERT_NE(GetTempFileNameW(dir, L"dst", 0, path), 0u);
    char narrow[MAX_PATH];
    WideCharToMultiByte(CP_ACP, 0, path, -1, narrow, MAX_PATH, nullptr, nullptr);
    ASSERT_EQ(d->SaveProgramFile(narrow), S_OK);
    const std::vector<unsigned char> file = paramtest::FileBytes(narrow);
    ASSERT_EQ(file.size(), ProgramFileBytes(28));
    // Header fields are read as big-endian words at fixed byte offsets.
    auto bigEndian = [&](size_t at) {
        return uint32_t(file[at]) << 24 | uint32_t(file[at + 1]) << 16 | uint32_t(file[at + 2]) << 8 |
               file[at + 3];
    };
    EXPECT_EQ(bigEndian(16), FourCharWord("PDst"));
    EXPECT_EQ(bigEndian(24), 7u);  // parameters
    EXPECT_EQ(bigEndian(56), 56u); // chunk: the program and 28 bytes
    DistortionProgram drums;
    // The program bytes are copied in native order, so Drums' volume is checked against its exact
    // bits.
    memcpy(&drums, file.data() + kProgramOffset, sizeof drums);
    EXPECT_EQ(bits(drums.volume), bits(0.5333333f));

    ASSERT_EQ(params.LoadFactoryProgram(0), S_OK);
    // Loading factory program 0 first shows that asymmetry 0.3 returns from the file and not from
    // an earlier state.
    ASSERT_EQ(d->LoadProgramFile(narrow), S_OK);
    EXPECT_EQ(bits(prog().asymmetry), bits(0.3f));
    DeleteFileW(path);
}
