// The stereo processor's parameter object through its interface: slots, the texts and parse
// rules of the five groups from their formulas, factory programs, SetProgram clamping and the
// controller map.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "midi_out.h"
#include "param_interface.h"
#include "params_test_support.h"
#include "signals.h"
#include "stereo_interface.h"
#include "stereo_params.h"

using namespace paramtest;

namespace {

using testkit::bits;

using P = IStereoParams;
// Each group adds to its member pointers the printf format of its text and the formula from stored
// word to displayed number, e.g. LowFreq 0.5 gives 50 * 16^0.5 = 200.
struct Group : paramtest::GroupMembers<P> {
    const char* printf;
    double (*display)(double stored);
};
const Group kGroups[5] = {
    {"Gain", &P::GetGain, &P::SetGain, &P::SendMidiGain, &P::FormatGain, &P::ParseGain, "%2.1f",
     [](double x) { return (x - 0.5) * 30; }},
    {"Mix", &P::GetMix, &P::SetMix, &P::SendMidiMix, &P::FormatMix, &P::ParseMix, "%2.1f",
     [](double x) { return (x - 0.5) * 200; }},
    {"Phase", &P::GetPhase, &P::SetPhase, &P::SendMidiPhase, &P::FormatPhase, &P::ParsePhase, "%1.2f",
     [](double x) { return 1 + 4 * x; }},
    {"Spatial", &P::GetSpatial, &P::SetSpatial, &P::SendMidiSpatial, &P::FormatSpatial, &P::ParseSpatial,
     "%2.1f", [](double x) { return (x - 0.5) * 60; }},
    {"LowFreq", &P::GetLowFreq, &P::SetLowFreq, &P::SendMidiLowFreq, &P::FormatLowFreq, &P::ParseLowFreq,
     "%2.1f", [](double x) { return 50 * std::pow(16.0, x); }},
};

class StereoParamsTest : public paramtest::GroupParamsTest<StereoParams, P, StereoProgram, kGroups> {};

} // namespace

TEST_F(StereoParamsTest, GroupsSitAtTheirSlots) {
    const ParamTable& t = params.paramTable();
    for (int row = 0; row < StereoParams::kRowCount; ++row)
        EXPECT_EQ(GroupFirstSlot(t, row, InterfaceLayout::A), 24 + 5 * row) << "case " << t.rows[row].name;
    // Five rows of five slots from slot 24 end at slot 48, so the interface holds 49 slots.
    EXPECT_EQ(InterfaceSlotCount(t, InterfaceLayout::A), 49);
    // Through the raw table: slot 44 is GetLowFreq.
    void** vtbl = *reinterpret_cast<void***>(d);
    float lowFreq = 0;
    // Row 4 starts at 24 + 5 * 4 = 44 with its getter, so calling slot 44 with the object as first
    // argument reads LowFreq without the typed interface; factory program 0 stores 0.5 there.
    EXPECT_EQ(reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)(void*, float*)>(vtbl[44])(d, &lowFreq), S_OK);
    EXPECT_EQ(lowFreq, 0.5f);
}

TEST_F(StereoParamsTest, ParseRulesAndFormats) {
    // Typed text -> stored word by the group's inverse mapping, clamped to 0..1; then the text.
    struct Case {
        int group;
        const char* typed;
        // Worked examples: Gain "7.5" gives 7.5 / 30 + 0.5 = 0.75; LowFreq "200" gives log 4 / log
        // 16 = 0.5; Spatial "-31" gives about -0.017, which the clamp turns into 0 and the text
        // "-30.0".
        double stored; // before the clamp
    } cases[] = {
        {0, "0", 0.5},
        {0, "7.5", 0.75},
        {0, "-40", -40.0 / 30 + 0.5},
        {0, "abc", 0.5},
        {1, "-100", 0.0},
        {1, "50", 0.75},
        {1, "33.3", static_cast<double>(33.3f) / 200 + 0.5},
        {1, "250", 1.75},
        {2, "1", 0.0},
        {2, "3.6", (static_cast<double>(3.6f) - 1) / 4},
        {2, "9", 2.0},
        {3, "2", 2.0 / 60 + 0.5},
        {3, "-2", -2.0 / 60 + 0.5},
        {3, "-31", -31.0 / 60 + 0.5},
        {4, "200", 0.5},
        {4, "123.4", std::log(123.4f / 50.0) / std::log(16.0)},
        {4, "0", -1.0},
        {4, "-5", -1.0},
        {4, "5000", std::log(100.0) / std::log(16.0)},
    };
    for (const Case& c : cases) {
        const Group& g = kGroups[c.group];
        // Each case starts from program 0 so that an earlier case's word cannot leak into it.
        ASSERT_EQ(params.LoadFactoryProgram(0), S_OK);
        // Pinning Gain at 0.5 makes the unreadable case show that the stored word is left as it
        // was.
        if (std::strcmp(c.typed, "abc") == 0) (d->*g.set)(0.5f);
        EXPECT_EQ((d->*g.parse)(c.typed), S_OK) << "case " << g.name << " " << c.typed;
        // Results outside 0..1 are expected at the nearest bound, so Mix "250" (1.75) reads 1 and
        // shows "100.0".
        const float expected = static_cast<float>(c.stored < 0 ? 0.0 : c.stored > 1 ? 1.0 : c.stored);
        EXPECT_EQ(get(c.group), expected) << "case " << g.name << " " << c.typed;
        char reference[64];
        // The expected text is rebuilt from the clamped word through the group's own formula and
        // format, not written out by hand.
        std::snprintf(reference, sizeof reference, g.printf, g.display(expected));
        EXPECT_EQ(text(c.group), reference) << "case " << g.name << " " << c.typed;
    }
    // "2" into Spatial lies one ULP above the factory program's 2 ms.
    ASSERT_EQ(params.LoadFactoryProgram(1), S_OK);
    const uint32_t factory = bits(get(3));
    d->ParseSpatial("2");
    EXPECT_EQ(factory, 0x3F088888u);
    EXPECT_EQ(bits(get(3)), 0x3F088889u);
    // Null pointers to parse, format and get are refused with E_POINTER.
    EXPECT_EQ(d->ParseSpatial(nullptr), E_POINTER);
    EXPECT_EQ(d->FormatSpatial(nullptr), E_POINTER);
    EXPECT_EQ(d->GetSpatial(nullptr), E_POINTER);
}

// The factory programs by the texts their words show through the groups' formulas.
TEST_F(StereoParamsTest, FactoryPrograms) {
    struct Row {
        const char* name;
        const char* texts[5];
    } rows[] = {
        {"(Default)", {"0.0", "100.0", "3.00", "0.0", "200.0"}},
        {"To Right", {"0.0", "0.0", "3.00", "2.0", "200.0"}},
        {"To Left", {"0.0", "0.0", "3.00", "-2.0", "200.0"}},
        {"Bass", {"0.0", "100.0", "4.00", "0.0", "400.0"}},
        {"Git", {"0.0", "50.0", "2.00", "0.0", "200.0"}},
        {"Pads", {"0.0", "100.0", "5.00", "0.0", "100.0"}},
    };
    expectFactoryTexts(rows);
}

TEST_F(StereoParamsTest, SetProgramAndSettersClampEveryWord) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const StereoProgram wild = {nan, -2.0f, 3.0f, std::numeric_limits<float>::infinity(), -0.0f};
    ASSERT_EQ(d->SetProgram(&wild), S_OK);
    const StereoProgram p = prog();
    // Comparing bits demands a NaN gain to become positive zero, not just a value equal to zero.
    EXPECT_EQ(bits(p.gain), bits(0.0f));
    EXPECT_EQ(p.mix, 0.0f);
    EXPECT_EQ(p.phase, 1.0f);
    EXPECT_EQ(p.spatial, 1.0f);
    EXPECT_EQ(p.lowFreq, 0.0f);
    for (int g = 0; g < 5; ++g) {
        // Every setter clamps too: 1.5 stores 1 and NaN stores 0.
        EXPECT_EQ((d->*kGroups[g].set)(1.5f), S_OK);
        EXPECT_EQ(get(g), 1.0f) << "case " << kGroups[g].name;
        EXPECT_EQ((d->*kGroups[g].set)(nan), S_OK);
        EXPECT_EQ(get(g), 0.0f) << "case " << kGroups[g].name;
    }
}

TEST_F(StereoParamsTest, ControllersAndMidiOut) {
    MessageWindow w;
    // With the editor window registered, each controller move posts a command to it.
    ASSERT_EQ(d->RegisterEditorWindow(w.hwnd, 32700), S_OK);
    const float values[5] = {1.0f, 0.0f, 0.25f, 0.75f, 0.6f};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(d->SetMidiController(c, values[c]), S_OK) << "case controller " << c;
        // Controller c moves group c and posts exactly one command, 1000 + c.
        EXPECT_EQ(w.commands(), std::vector<WPARAM>{static_cast<WPARAM>(1000 + c)})
            << "case controller " << c;
        EXPECT_EQ(get(c), values[c]) << "case controller " << c;
    }
    // Numbers outside the map, negative ones and those above 127 included, move no fader.
    expectControllersMoveNothing(w, {5, 6, 31, 127, 128, -1}, 0.5f);

    // Each group sends its own controller, value x 127 truncated, on the MIDI-Out channel.
    LoopbackMidi& midi = recordMidi(3);
    const float sent[5] = {0.999f, 0.5f, 0.0f, 1.0f, 0.3f};
    for (int g = 0; g < 5; ++g) {
        (d->*kGroups[g].set)(sent[g]);
        EXPECT_EQ((d->*kGroups[g].sendMidi)(), S_OK);
    }
    ASSERT_EQ(midi.sent.size(), 5u);
    for (int g = 0; g < 5; ++g) {
        // Truncation examples: 0.999 * 127 = 126.87 sends 126, 0.5 sends 63, 0.3 sends 38, 1.0
        // sends 127.
        const uint32_t data = static_cast<uint32_t>(static_cast<int>(sent[g] * 127.0));
        // The packed message holds the control-change status for channel 3 in the low byte, the
        // group index as controller number in the next byte and the value in the third.
        EXPECT_EQ(midi.sent[g], 0xB3u | static_cast<uint32_t>(g) << 8 | data << 16)
            << "case " << kGroups[g].name;
    }
}
