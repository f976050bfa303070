// EffectParams through the small test effect: program slots and their snapshot, meters, null
// pointers, effect-program files, persisted state, the program list, MIDI ports, and rows of many
// channels.
#include <gtest/gtest.h>

#include "params_test_effect.h"

// ---- program slots -------------------------------------------------------------------------------

TEST_F(ParamsTest, SelectAndCopyProgramSlots) {
    // Slot 1 holds factory program 1 and slot 0 holds factory program 0; the snapshot and
    // ClearDirty that follow empty the pending change and dirty flags so that only the calls under
    // test raise them.
    params.SetCurrentSlotIndex(1);
    params.LoadFactoryProgram(1);
    params.SetCurrentSlotIndex(0);
    params.LoadFactoryProgram(0);
    MessageWindow w;
    params.RegisterEditorWindow(w.hwnd, 32700);
    params.SnapshotProgram(nullptr);
    params.ClearDirty();

    // Switching slots counts as a change for the next snapshot and posts the editor's bare id.
    // gain[0] then reads 0.1, as loaded from factory program 1.
    EXPECT_EQ(params.SelectProgramSlot(1), S_OK);
    Program snap{};
    EXPECT_TRUE(params.SnapshotProgram(&snap)) << "slot B reaches the next block as a change";
    EXPECT_EQ(snap.gain[0], 0.1f);
    EXPECT_EQ(w.commands(), std::vector<WPARAM>{32700});
    // Only two slots exist: index 2 is refused and the current slot stays 1.
    EXPECT_EQ(params.SelectProgramSlot(2), E_INVALIDARG);
    EXPECT_EQ(params.CurrentSlotIndex(), 1);

    params.SelectProgramSlot(0);
    // Drains the notifications from the switch back to slot 0, so the copy below must post none of
    // its own.
    w.commands();
    params.SnapshotProgram(nullptr);
    params.ClearDirty();
    // After the copy both slots hold the same bytes, yet the copy raises neither the change flag
    // nor the dirty flag and posts no notification.
    EXPECT_EQ(params.CopyProgramSlot(), S_OK);
    Program a{}, b{};
    params.GetSlotProgram(0, &a);
    params.GetSlotProgram(1, &b);
    EXPECT_EQ(memcmp(&a, &b, sizeof a), 0);
    EXPECT_FALSE(params.IsChanged());
    EXPECT_FALSE(params.IsDirty());
    EXPECT_TRUE(w.commands().empty());

    // Factory programs are indexed 0..1; indexes on either side are refused.
    EXPECT_EQ(params.LoadFactoryProgram(2), E_INVALIDARG);
    EXPECT_EQ(params.LoadFactoryProgram(-1), E_INVALIDARG);
    EXPECT_STREQ(params.FactoryProgramName(1), "Other");
}

TEST_F(ParamsTest, SnapshotReportsChangeOnce) {
    // The first snapshot reports the state set up by the fixture; after that, each snapshot
    // returns true only when something changed since the last one.
    EXPECT_TRUE(params.SnapshotProgram(nullptr));
    EXPECT_FALSE(params.SnapshotProgram(nullptr));
    params.SetParam(2, 0, 0.9f);
    Program snap{};
    EXPECT_TRUE(params.SnapshotProgram(&snap));
    EXPECT_EQ(snap.freq, 0.9f);
    EXPECT_FALSE(params.SnapshotProgram(&snap));
    // ProgramByte(4) follows row 3's switch from 0 to 1, and an index of 99, past the program,
    // reads 0.
    EXPECT_EQ(params.ProgramByte(4), 0);
    params.SetSwitch(3, 0, true);
    EXPECT_EQ(params.ProgramByte(4), 1);
    EXPECT_EQ(params.ProgramByte(99), 0);
}

// ---- meters --------------------------------------------------------------------------------------

TEST_F(ParamsTest, MetersFollowTheBlockAlgorithm) {
    // The blocks are interleaved frames. For stereo, the left channel sees 0.1 and -0.6, giving a
    // peak of 0.6, and the right sees -0.2 and 0.3, giving 0.3.
    const float stereo[] = {0.1f, -0.2f, -0.6f, 0.3f};
    const float silent[] = {0.0f, 0.0f, 0.0f, 0.0f};
    const float mono[] = {0.2f, -0.4f};
    float l = 0, r = 0, peak = 0;
    // Meter off: nothing measured.
    params.MeterInputBlock(stereo, 2, 2);
    params.GetMeter(&l, 0);
    EXPECT_EQ(l, 0.0f);

    params.SetMeterActive(1); // source input
    EXPECT_TRUE(params.MeterInputOn());
    EXPECT_FALSE(params.MeterOutputOn());
    params.MeterOutputBlock(stereo, 2, 2); // output flag off
    params.MeterInputBlock(stereo, 2, 2);
    // A level not yet read is held: this silent block does not replace the stereo peaks.
    params.MeterInputBlock(silent, 2, 2); // not read since: values stay
    // Passing false reads without marking the level as read, so the held values stay.
    params.GetMeter(&l, 0, false);
    params.GetMeter(&r, 1, false);
    EXPECT_EQ(l, 0.6f);
    EXPECT_EQ(r, 0.3f);
    params.GetMeter(&l, 0); // marks read
    params.MeterInputBlock(silent, 2, 2);
    params.GetMeter(&l, 0);
    params.GetMeter(&r, 1);
    EXPECT_EQ(l, 0.0f);
    EXPECT_EQ(r, 0.0f);
    // The peak hold keeps the largest level since its last reset, 0.6, after the levels themselves
    // have dropped to 0.
    params.GetPeakHold(&peak);
    EXPECT_EQ(peak, 0.6f);
    // With one channel, both meters get the mono block's largest magnitude, |-0.4| = 0.4.
    params.MeterInputBlock(mono, 2, 1); // mono: both get the largest
    params.GetMeter(&l, 0);
    params.GetMeter(&r, 1);
    EXPECT_EQ(l, 0.4f);
    EXPECT_EQ(r, 0.4f);

    // Switch changes reset the peak hold; output while inactive leaves both flags off.
    params.SetMeterActive(0);
    // Changing the active switch has reset the peak hold to 0.
    params.GetPeakHold(&peak);
    EXPECT_EQ(peak, 0.0f);
    // Source 0 is the output, but with the meter inactive neither the input nor the output meter
    // is on.
    params.SetMeterSource(0);
    EXPECT_FALSE(params.MeterInputOn());
    EXPECT_FALSE(params.MeterOutputOn());
    EXPECT_EQ(params.GetMeter(nullptr, 0), E_POINTER);
    // Only channels 0 and 1 exist.
    EXPECT_EQ(params.GetMeter(&l, 2), E_INVALIDARG);
}

TEST_F(ParamsTest, NullOutPointersGetEPointer) {
    EXPECT_EQ(params.GetProgram(nullptr), E_POINTER);
    EXPECT_EQ(params.GetPeakHold(nullptr), E_POINTER);
    EXPECT_EQ(params.GetMeterSource(nullptr), E_POINTER);
    EXPECT_EQ(params.GetMeterEnabled(nullptr), E_POINTER);
    EXPECT_EQ(params.GetMeterActive(nullptr), E_POINTER);
    EXPECT_EQ(params.GetSwitch(3, 0, nullptr), E_POINTER);
    EXPECT_EQ(params.GetChoice(4, 0, nullptr), E_POINTER);
    EXPECT_EQ(params.GetSlotProgram(0, nullptr), E_POINTER);
    // Slot 4 is SetProgram in layout A; slot 0 is QueryInterface.
    EXPECT_EQ(CALL(iface, 4, (IUnknown*, const void*), nullptr), E_POINTER);
    EXPECT_EQ(CALL(iface, 0, (IUnknown*, REFIID, void**), kTestIid, nullptr), E_POINTER);
}

// ---- effect-program files, persisted state, program list and MIDI ports wired in ---------------

TEST_F(ParamsTest, ProgramFilesRoundTripThroughTheInterface) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // The process id in the file name keeps concurrent test runs from sharing a file.
    const std::string path =
        std::string(temp) + "params_test_" + std::to_string(GetCurrentProcessId()) + ".fxp";
    // The fields are gain {0.25, 0.75}, mix 0.1, freq 0.2, output 1 and mode 2.
    Program saved{{0.25f, 0.75f}, 0.1f, 0.2f, 1, 2};
    ASSERT_EQ(params.SetProgram(&saved), S_OK);
    // In layout A, slot 10 saves an effect-program file and slot 9 loads one.
    ASSERT_EQ(CALL(iface, 10, (IUnknown*, const char*), path.c_str()), S_OK);
    // Overwrites the current program, so the load below has to restore the saved values rather
    // than find them still in place.
    ASSERT_EQ(params.LoadFactoryProgram(1), S_OK);
    MessageWindow w;
    params.RegisterEditorWindow(w.hwnd, 32700);
    ASSERT_EQ(CALL(iface, 9, (IUnknown*, const char*), path.c_str()), S_OK);
    const Program loaded = programOf(params);
    EXPECT_EQ(memcmp(&saved, &loaded, sizeof saved), 0);
    // A successful load posts the editor's bare id once.
    EXPECT_EQ(w.commands(), std::vector<WPARAM>{32700});
    DeleteFileA(path.c_str());

    // Persisted state saves slot A and loads into the current slot; the program list picks presets.
    IStream* stream = nullptr;
    // Passing TRUE lets the stream free its memory on Release.
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    const ProgramFormat format = ProgramFormatOf(desc);
    // Slot B is made current so that the round trip can show slot A being saved and then loaded
    // into slot B.
    params.SelectProgramSlot(1);
    ASSERT_EQ(PersistSave(format, params.programTarget(), stream, TRUE), S_OK);
    // Saving with the clear-dirty argument TRUE leaves the target not dirty, which is reported as
    // S_FALSE.
    EXPECT_EQ(PersistIsDirty(params.programTarget()), S_FALSE);
    LARGE_INTEGER zero{};
    // The load must start from the beginning of the saved data.
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    ASSERT_EQ(PersistLoad(format, params.programTarget(), stream), S_OK);
    Program a{};
    params.GetSlotProgram(0, &a);
    const Program current = programOf(params);
    EXPECT_EQ(memcmp(&a, &current, sizeof a), 0);
    stream->Release();
    // Program list index 1 loads the second factory preset, whose mix is 0.2.
    ASSERT_EQ(ProgramListLoad(params.programTarget(), 1), S_OK);
    EXPECT_EQ(programOf(params).mix, 0.2f);
}

namespace {

// Eight taps on words 0..7, one control each, with the framework's row-driven SetProgram.
// clang-format off
constexpr ParamRow kTapRows[] = {
    // name  kind                   storage                  word ch mapping                a  b  steps min   max   format   midi control
    {"Tap",  ParamKind::Continuous, ParamStorage::FloatWord, 0,   8, ParamMapping::Percent, 0, 0, 0,    0.0f, 1.0f, "%2.1f", 20,  {2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008}},
};
// clang-format on
static_assert(ParamRowsWellFormed(kTapRows, 8), "eight taps");

// Gives SilentParams the one tap row, with no extras and no presets.
class TapParams : public SilentParams {
public:
    explicit TapParams(const PluginDescriptor& d)
        : SilentParams(d, ParamTable{kTapRows, 1, nullptr, 0, nullptr}) {}
};

} // namespace

TEST(ParamsRows, EightTapsReachTheirOwnControls) {
    PluginDescriptor d = makeDescriptor(InterfaceLayout::A, 2);
    // Eight words make up both the program and the effect-program file parameters.
    d.programWords = d.fxpParamCount = 8;
    d.factoryPresetCount = 0;
    TapParams params(d);
    MessageWindow w;
    params.RegisterEditorWindow(w.hwnd, 32700);
    std::vector<WPARAM> expected;
    for (int tap = 0; tap < 8; ++tap) {
        // Tap t answers MIDI controller 20 + t and posts control id 2001 + t. Steps of 0.125 are
        // exact in float, so the read-back can be compared exactly.
        params.SetMidiController(20 + tap, 0.125f * tap);
        float v = -1;
        EXPECT_EQ(params.GetParam(0, tap, &v), S_OK);
        EXPECT_EQ(v, 0.125f * tap) << "case tap " << tap;
        expected.push_back(2001 + tap);
    }
    EXPECT_EQ(w.commands(), expected);
    EXPECT_EQ(params.SetParam(0, 8, 0.5f), E_INVALIDARG) << "case a ninth tap";
    // Controller 28 is one past the last tap, so it moves nothing and posts nothing.
    params.SetMidiController(28, 0.5f); // the next controller belongs to no tap
    EXPECT_TRUE(w.commands().empty());

    // The framework's row-driven SetProgram clamps each word to 0..1: NaN becomes 0, 2 becomes 1,
    // and -1 becomes 0.
    const float loaded[8] = {std::numeric_limits<float>::quiet_NaN(), 2.0f, -1.0f, 0.5f, 0, 0, 0, 1.0f};
    ASSERT_EQ(params.SetProgram(loaded), S_OK);
    float stored[8];
    params.GetProgram(stored);
    const float clamped[8] = {0.0f, 1.0f, 0.0f, 0.5f, 0, 0, 0, 1.0f};
    EXPECT_EQ(memcmp(stored, clamped, sizeof stored), 0);
    EXPECT_TRUE(params.IsChanged());
    EXPECT_EQ(params.SetProgram(nullptr), E_POINTER);
}

TEST(ParamsMidi, ControlChangesMoveParametersAndSendsGoOut) {
    // The process id keeps the registry key apart from that of any other test run; the key is
    // deleted at the end of the test.
    const std::wstring name = L"ZephTest_" + std::to_wstring(GetCurrentProcessId());
    const std::wstring key = L"Software\\pernitode\\" + name;
    HKEY k = nullptr;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
        ERROR_SUCCESS);
    // These values turn MIDI input and output on, on device 0, with input on channel 2 and output
    // on channel 4.
    const DWORD on = 1, inChannel = 2, outChannel = 4, device = 0;
    RegSetValueExW(k, L"MIDI-Automation", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), 4);
    RegSetValueExW(k, L"MIDI-Output", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), 4);
    RegSetValueExW(k, L"MIDI-In Device", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&device), 4);
    RegSetValueExW(k, L"MIDI-In Channel", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&inChannel), 4);
    RegSetValueExW(k, L"MIDI-Out Device", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&device), 4);
    RegSetValueExW(k, L"MIDI-Out Channel", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&outChannel), 4);
    RegCloseKey(k);

    LoopbackMidiPorts loopback;
    // The loopback takes the place of the real ports for this scope, and the previous ports are
    // put back afterwards.
    MidiPorts* previous = SetMidiPorts(&loopback);
    {
        PluginDescriptor d = makeDescriptor(InterfaceLayout::A, 2);
        d.name = name.c_str();
        d.midi = true;
        TestParams params(d);
        params.LoadFactoryProgram(0);
        ASSERT_EQ(params.OpenMidiPorts(), S_OK); // the filter does this once the object is built
        EXPECT_EQ(loopback.openInputCount(), 1);
        // 0xB2 is a control change on channel 2, sending controller 1 a value of 0x7F = 127; feed
        // returns 1 here.
        EXPECT_EQ(loopback.feed(0x7F01B2), 1); // controller 1 = 127 on channel 2
        // The gain may change after feed returns, so the test polls for up to 200 × 5 ms before
        // checking.
        for (int i = 0; i < 200 && programOf(params).gain[1] != 1.0f; ++i)
            Sleep(5);
        EXPECT_EQ(programOf(params).gain[1], 1.0f);
        // Row 0, channel 1, holds gain 1.0 and goes out as 0x7F01B4: controller 1, value 127, on
        // output channel 4.
        ASSERT_EQ(params.SendMidi(0, 1), S_OK);
        ASSERT_EQ(loopback.sent().size(), 1u);
        EXPECT_EQ(loopback.sent()[0].message, 0x7F01B4u);
        params.CloseMidiPorts(); // the filter does this before deleting the object
        EXPECT_EQ(loopback.openInputCount(), 0);
        EXPECT_EQ(loopback.openOutputCount(), 0);
    }
    SetMidiPorts(previous);
    RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str());
}
