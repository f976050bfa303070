// EffectParams and its private interface, through a small test effect with one parameter of each
// kind: slot order by raw vtable index for the three layouts, the setter pattern, editor windows
// and notifications.
#include <gtest/gtest.h>

#include "params_test_effect.h"

// ---- interface slot order ------------------------------------------------------------------------

TEST_F(ParamsTest, LayoutAFrameworkSlotsByIndex) {
    // 0-2 IUnknown without an outer unknown: answers its own IID, counts nothing.
    void* out = nullptr;
    // Without an outer unknown, QueryInterface answers kTestIid with the interface itself and
    // refuses other IIDs.
    EXPECT_EQ(CALL(iface, 0, (IUnknown*, REFIID, void**), kTestIid, &out), S_OK);
    EXPECT_EQ(out, iface);
    EXPECT_EQ(CALL(iface, 0, (IUnknown*, REFIID, void**), IID_IClassFactory, &out), E_NOINTERFACE);

    Program prog{{0.25f, 0.75f}, 0.1f, 0.2f, 1, 2};
    EXPECT_EQ(CALL(iface, 4, (IUnknown*, const void*), &prog), S_OK); // SetProgram
    Program back{};
    EXPECT_EQ(CALL(iface, 3, (IUnknown*, void*), &back), S_OK); // GetProgram
    // GetProgram returns exactly the bytes SetProgram stored.
    EXPECT_EQ(memcmp(&back, &prog, sizeof prog), 0);
    EXPECT_EQ(CALL(iface, 3, (IUnknown*, void*), nullptr), E_POINTER);

    // Controller 1 drives the right channel of gain.
    EXPECT_EQ(CALL(iface, 5, (IUnknown*, int, float), 1, 1.0f), S_OK); // SetMidiController
    EXPECT_EQ(programOf(params).gain[1], 1.0f);

    WAVEFORMATEX wf{};
    // No wave format has been set yet, so none is available.
    EXPECT_EQ(CALL(iface, 6, (IUnknown*, WAVEFORMATEX*, int), &wf, 0), VFW_E_NOT_CONNECTED);
    // The fields are PCM, one channel, 22050 Hz, 44100 bytes per second, a block of 2 and 16 bits.
    WAVEFORMATEX in{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    params.SetWaveFormat(&in, 0);
    EXPECT_EQ(CALL(iface, 6, (IUnknown*, WAVEFORMATEX*, int), &wf, 0), S_OK);
    EXPECT_EQ(wf.nSamplesPerSec, 22050u);
    // Only the index set above, 0, has a format; index 2 still reports not connected.
    EXPECT_EQ(CALL(iface, 6, (IUnknown*, WAVEFORMATEX*, int), &wf, 2), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(CALL(iface, 6, (IUnknown*, WAVEFORMATEX*, int), nullptr, 0), E_POINTER);

    MessageWindow w;
    EXPECT_EQ(CALL(iface, 7, (IUnknown*, HWND, int), w.hwnd, 32700), S_OK); // RegisterEditorWindow
    EXPECT_EQ(CALL(iface, 8, (IUnknown*, int), 1), S_OK);                   // SelectProgramSlot
    EXPECT_EQ(params.CurrentSlotIndex(), 1);
    // Selecting a slot posts the editor's bare id.
    EXPECT_EQ(w.commands(), std::vector<WPARAM>{32700});
    {
        // The recording handler captures message boxes instead of showing them. A path in a
        // missing folder fails both the load (slot 9) and the save (slot 10), and each shows a
        // file-error box.
        auto previous = SetMessageBoxHandler(&MessageBoxRecord::record);
        EXPECT_EQ(CALL(iface, 9, (IUnknown*, const char*), "no-such-folder\\x.fxp"), E_ACCESSDENIED);
        EXPECT_EQ(CALL(iface, 10, (IUnknown*, const char*), "no-such-folder\\x.fxp"), E_ACCESSDENIED);
        SetMessageBoxHandler(previous);
        EXPECT_EQ(MessageBoxRecord::captions, (std::vector<std::wstring>{L"Dateifehler", L"Dateifehler"}));
        MessageBoxRecord::captions.clear();
        MessageBoxRecord::styles.clear();
    }

    auto old = SetMessageBoxHandler(&MessageBoxRecord::record);
    MessageBoxRecord::texts.clear();
    // Undo (slot 11) and Redo (slot 12) return S_OK but show an error box.
    EXPECT_EQ(CALL(iface, 11, (IUnknown*)), S_OK);
    EXPECT_EQ(CALL(iface, 12, (IUnknown*)), S_OK);
    SetMessageBoxHandler(old);
    ASSERT_EQ(MessageBoxRecord::texts.size(), 2u);
    EXPECT_EQ(MessageBoxRecord::texts[0], L"Undo nicht implementiert !");
    EXPECT_EQ(MessageBoxRecord::texts[1], L"Redo nicht implementiert !");
    EXPECT_EQ(MessageBoxRecord::captions[0], L"Fehler");
    EXPECT_EQ(MessageBoxRecord::styles[0] & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));

    EXPECT_EQ(CALL(iface, 13, (IUnknown*)), S_OK); // CopyProgramSlot: B -> A
    Program a{}, b{};
    params.GetSlotProgram(0, &a);
    params.GetSlotProgram(1, &b);
    EXPECT_EQ(memcmp(&a, &b, sizeof a), 0);
    // OpenMidiPorts returns S_OK even though the effect has no MIDI.
    EXPECT_EQ(CALL(iface, 14, (IUnknown*)), S_OK); // OpenMidiPorts (this plug-in has no MIDI)

    // 15-23 meters.
    EXPECT_EQ(CALL(iface, 23, (IUnknown*, BYTE), 1), S_OK); // SetMeterActive
    // 9 is neither result, so the getter's write is visible.
    BYTE byte = 9;
    EXPECT_EQ(CALL(iface, 22, (IUnknown*, BYTE*), &byte), S_OK);
    EXPECT_EQ(byte, 1);
    EXPECT_EQ(CALL(iface, 19, (IUnknown*, BYTE), 0), S_OK); // SetMeterSource output
    EXPECT_EQ(CALL(iface, 18, (IUnknown*, BYTE*), &byte), S_OK);
    EXPECT_EQ(byte, 0);
    // With active and enabled both set, source 0 selects the output meter.
    EXPECT_TRUE(params.MeterOutputOn());
    EXPECT_EQ(CALL(iface, 21, (IUnknown*, BYTE), 0), S_OK); // SetMeterEnabled off
    EXPECT_EQ(CALL(iface, 20, (IUnknown*, BYTE*), &byte), S_OK);
    EXPECT_EQ(byte, 0);
    EXPECT_FALSE(params.MeterOutputOn());
    params.SetMeterEnabled(1);
    const float block[] = {0.5f, -0.75f};
    // One frame of two channels: channel 1 gets |-0.75| = 0.75.
    params.MeterOutputBlock(block, 1, 2);
    float level = 0;
    EXPECT_EQ(CALL(iface, 15, (IUnknown*, float*, int), &level, 1), S_OK); // GetMeter
    EXPECT_EQ(level, 0.75f);
    EXPECT_EQ(CALL(iface, 16, (IUnknown*, float*), &level), S_OK); // GetPeakHold
    EXPECT_EQ(level, 0.75f);
    EXPECT_EQ(CALL(iface, 17, (IUnknown*)), S_OK); // ResetPeakHold
    params.GetPeakHold(&level);
    EXPECT_EQ(level, 0.0f);
}

// Layout C has no SetMidiController, CopyProgramSlot or OpenMidiPorts. Everything after GetProgram
// (3) and SetProgram (4) moves down: 5 GetWaveFormat through 11 Redo, and the meters at 12..20.
TEST(ParamsLayouts, LayoutCFrameworkSlotsByIndex) {
    PluginDescriptor d = makeDescriptor(InterfaceLayout::C, 2);
    TestParams params(d);
    ASSERT_EQ(params.LoadFactoryProgram(0), S_OK);
    IUnknown* iface = params.privateInterface();

    Program prog{{0.25f, 0.75f}, 0.1f, 0.2f, 1, 2};
    EXPECT_EQ(CALL(iface, 4, (IUnknown*, const void*), &prog), S_OK); // SetProgram
    Program back{};
    EXPECT_EQ(CALL(iface, 3, (IUnknown*, void*), &back), S_OK); // GetProgram
    EXPECT_EQ(memcmp(&back, &prog, sizeof prog), 0);

    WAVEFORMATEX in{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    params.SetWaveFormat(&in, 0);
    WAVEFORMATEX wf{};
    EXPECT_EQ(CALL(iface, 5, (IUnknown*, WAVEFORMATEX*, int), &wf, 0), S_OK); // GetWaveFormat
    EXPECT_EQ(wf.nSamplesPerSec, 22050u);

    MessageWindow w;
    EXPECT_EQ(CALL(iface, 6, (IUnknown*, HWND, int), w.hwnd, 32700), S_OK); // RegisterEditorWindow
    EXPECT_EQ(CALL(iface, 7, (IUnknown*, int), 1), S_OK);                   // SelectProgramSlot
    EXPECT_EQ(params.CurrentSlotIndex(), 1);
    EXPECT_EQ(w.commands(), std::vector<WPARAM>{32700});

    auto old = SetMessageBoxHandler(&MessageBoxRecord::record);
    MessageBoxRecord::texts.clear();
    MessageBoxRecord::captions.clear();
    MessageBoxRecord::styles.clear();
    EXPECT_EQ(CALL(iface, 8, (IUnknown*, const char*), "no-such-folder\\x.fxp"), E_ACCESSDENIED); // Load
    EXPECT_EQ(CALL(iface, 9, (IUnknown*, const char*), "no-such-folder\\x.fxp"), E_ACCESSDENIED); // Save
    EXPECT_EQ(CALL(iface, 10, (IUnknown*)), S_OK);                                                // Undo
    EXPECT_EQ(CALL(iface, 11, (IUnknown*)), S_OK);                                                // Redo
    SetMessageBoxHandler(old);
    // The boxes come in call order: two file errors from load and save, then two errors from undo
    // and redo.
    EXPECT_EQ(MessageBoxRecord::captions,
              (std::vector<std::wstring>{L"Dateifehler", L"Dateifehler", L"Fehler", L"Fehler"}));
    ASSERT_EQ(MessageBoxRecord::texts.size(), 4u);
    EXPECT_EQ(MessageBoxRecord::texts[2], L"Undo nicht implementiert !");
    EXPECT_EQ(MessageBoxRecord::texts[3], L"Redo nicht implementiert !");
    MessageBoxRecord::texts.clear();
    MessageBoxRecord::captions.clear();
    MessageBoxRecord::styles.clear();

    // 12-20 meters: switches by index, then a loud block and a quiet one.
    struct Switch {
        const char* name;
        int getSlot, setSlot;
    } switches[] = {{"source", 15, 16}, {"enabled", 17, 18}, {"active", 19, 20}};
    for (const Switch& c : switches) {
        // Each switch is set to 0 and then to 1, so all three end on, which turns the input meter
        // on.
        for (BYTE value : {BYTE{0}, BYTE{1}}) {
            EXPECT_EQ(CALL(iface, c.setSlot, (IUnknown*, BYTE), value), S_OK) << "case " << c.name;
            BYTE byte = 9;
            EXPECT_EQ(CALL(iface, c.getSlot, (IUnknown*, BYTE*), &byte), S_OK) << "case " << c.name;
            EXPECT_EQ(byte, value) << "case " << c.name;
        }
    }
    EXPECT_TRUE(params.MeterInputOn()) << "source 1 (input), enabled, active";
    const float loud[] = {0.5f, -0.75f};
    const float quiet[] = {0.125f, -0.0625f};
    params.MeterInputBlock(loud, 1, 2);
    params.MeterInputBlock(quiet, 1, 2);
    float level = 0;
    EXPECT_EQ(CALL(iface, 12, (IUnknown*, float*, int), &level, 0), S_OK); // GetMeter
    // Unlike layout A, which holds a level until it is read, layout C's GetMeter returns the
    // latest block. The peak hold still keeps the loud 0.75.
    EXPECT_EQ(level, 0.125f) << "the quiet block, not the loud one before it";
    EXPECT_EQ(CALL(iface, 12, (IUnknown*, float*, int), &level, 1), S_OK);
    EXPECT_EQ(level, 0.0625f);
    EXPECT_EQ(CALL(iface, 13, (IUnknown*, float*), &level), S_OK); // GetPeakHold
    EXPECT_EQ(level, 0.75f);
    EXPECT_EQ(CALL(iface, 14, (IUnknown*)), S_OK); // ResetPeakHold
    params.GetPeakHold(&level);
    EXPECT_EQ(level, 0.0f);
}

TEST_F(ParamsTest, LayoutAGroupSlotsByIndex) {
    // 24 framework slots are followed by five slots each for Gain, Mix and Freq, three each for
    // the switch and the choice, and one extra, for 46 in all.
    EXPECT_EQ(InterfaceSlotCount(params.paramTable(), InterfaceLayout::A), 24 + 5 + 5 + 5 + 3 + 3 + 1);
    LoopbackMidi midi;
    params.SetMidiOut(&midi);
    // Only the low four bits of the channel are kept, so 0x13 becomes 3.
    params.SetMidiOutChannel(0x13); // masked to 3
    char text[kParamTextChars];
    float v = 0;
    // Gain (two channels) 24-28.
    EXPECT_EQ(CALL(iface, 25, (IUnknown*, float, int), 1.0f, 1), S_OK);
    EXPECT_EQ(CALL(iface, 24, (IUnknown*, float*, int), &v, 1), S_OK);
    EXPECT_EQ(v, 1.0f);
    EXPECT_EQ(CALL(iface, 24, (IUnknown*, float*, int), &v, 2), E_INVALIDARG);
    EXPECT_EQ(CALL(iface, 26, (IUnknown*, int), 1), S_OK);
    EXPECT_EQ(CALL(iface, 27, (IUnknown*, char*, int), text, 1), S_OK);
    // A Level of 30 formats 1.0 as (1 - 0.5) × 30 = 15.0; parsing "-15" maps back to 0.
    EXPECT_STREQ(text, "15.0");
    EXPECT_EQ(CALL(iface, 28, (IUnknown*, const char*, int), "-15", 0), S_OK);
    EXPECT_EQ(programOf(params).gain[0], 0.0f);
    // Mix (one channel) 29-33.
    EXPECT_EQ(CALL(iface, 33, (IUnknown*, const char*), "3"), S_OK);
    EXPECT_EQ(CALL(iface, 29, (IUnknown*, float*), &v), S_OK);
    EXPECT_FLOAT_EQ(v, 0.03f);
    EXPECT_EQ(CALL(iface, 30, (IUnknown*, float), 0.999f), S_OK);
    // The send for mix 0.999 carries 126, as 0.999 × 127 ≈ 126.87 goes out as 126.
    EXPECT_EQ(CALL(iface, 31, (IUnknown*)), S_OK);
    // Freq 34-38.
    EXPECT_EQ(CALL(iface, 38, (IUnknown*, const char*), "200"), S_OK);
    EXPECT_EQ(CALL(iface, 37, (IUnknown*, char*), text), S_OK);
    EXPECT_STREQ(text, "200");
    // Output switch 39-41; Mode choice 42-44.
    BYTE on = 0;
    // Any nonzero byte sets the switch to 1.
    EXPECT_EQ(CALL(iface, 40, (IUnknown*, BYTE), 7), S_OK);
    EXPECT_EQ(CALL(iface, 39, (IUnknown*, BYTE*), &on), S_OK);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(programOf(params).output, 1u);
    EXPECT_EQ(CALL(iface, 41, (IUnknown*)), S_OK);
    int mode = -1;
    // The choice has three steps, so 5 is held to 2.
    EXPECT_EQ(CALL(iface, 43, (IUnknown*, int), 5), S_OK);
    EXPECT_EQ(CALL(iface, 42, (IUnknown*, int*), &mode), S_OK);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(CALL(iface, 44, (IUnknown*)), S_OK);
    // 45: the effect's extra.
    int answer = 0;
    // The extra at slot 45 answers 6, the number of program words.
    EXPECT_EQ(CALL(iface, 45, (IUnknown*, int*), &answer), S_OK);
    EXPECT_EQ(answer, 6);

    const std::vector<uint32_t> expected = {ControlChangeMessage(3, 1, 127),  // gain R 1.0
                                            ControlChangeMessage(3, 2, 126),  // mix 0.999
                                            ControlChangeMessage(3, 4, 127),  // switch on
                                            ControlChangeMessage(3, 5, 105)}; // choice 2 of 3
    // Only the four SendMidi slots send; the setters and parsers above put nothing on the MIDI
    // output.
    EXPECT_EQ(midi.sent, expected);
    // 0xB3 is a control change on channel 3, sending controller 1 a value of 0x7F = 127.
    EXPECT_EQ(expected[0], 0x7F01B3u);
    // The program must not keep a pointer to the local output once it goes out of scope.
    params.SetMidiOut(nullptr);
}

// The group slots begin after each layout's framework slots: 24 in A, 15 in B and 21 in C. Layout
// C has 16 group slots instead of 21 because it has no SendMidi slots, and the extra always takes
// the last slot.
TEST(ParamsLayouts, LayoutsBAndCPlaceTheGroups) {
    struct Case {
        InterfaceLayout layout;
        int firstGroup;
        int total;
    } cases[] = {{InterfaceLayout::A, 24, 24 + 21 + 1},
                 {InterfaceLayout::B, 15, 15 + 21 + 1},
                 {InterfaceLayout::C, 21, 21 + 16 + 1}};
    for (const Case& c : cases) {
        PluginDescriptor d = makeDescriptor(c.layout, 2);
        TestParams p(d);
        p.LoadFactoryProgram(1);
        IUnknown* i = p.privateInterface();
        const int name = static_cast<int>(c.layout);
        EXPECT_EQ(FirstGroupSlot(c.layout), c.firstGroup) << "layout " << name;
        EXPECT_EQ(InterfaceSlotCount(p.paramTable(), c.layout), c.total) << "layout " << name;
        float v = 0;
        // The first group slot is Gain's getter; factory program 1 puts 0.9 in its channel 1.
        EXPECT_EQ(CALL(i, c.firstGroup, (IUnknown*, float*, int), &v, 1), S_OK) << "layout " << name;
        EXPECT_EQ(v, 0.9f) << "layout " << name;
        int answer = 0;
        EXPECT_EQ(CALL(i, c.total - 1, (IUnknown*, int*), &answer), S_OK) << "layout " << name;
        EXPECT_EQ(answer, 6) << "layout " << name;
    }
    // Layout C: 5 GetWaveFormat, 7 SelectProgramSlot, 12 GetMeter on a meter row measured afresh at
    // every block (it marks nothing as read); group without MIDI.
    PluginDescriptor d = makeDescriptor(InterfaceLayout::C, 2);
    TestParams p(d);
    p.LoadFactoryProgram(0);
    IUnknown* i = p.privateInterface();
    WAVEFORMATEX wf{};
    EXPECT_EQ(CALL(i, 5, (IUnknown*, WAVEFORMATEX*, int), &wf, 0), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(CALL(i, 7, (IUnknown*, int), 1), S_OK);
    EXPECT_EQ(p.CurrentSlotIndex(), 1);
    p.SetMeterActive(1);
    const float loud[] = {0.5f};
    const float quiet[] = {0.25f};
    p.MeterInputBlock(loud, 1, 1);
    float level = 0;
    EXPECT_EQ(CALL(i, 12, (IUnknown*, float*, int), &level, 0), S_OK);
    EXPECT_EQ(level, 0.5f);
    p.MeterInputBlock(quiet, 1, 1);
    EXPECT_EQ(CALL(i, 12, (IUnknown*, float*, int), &level, 0), S_OK);
    EXPECT_EQ(level, 0.25f) << "layout C: the quiet block reads quiet";
    EXPECT_EQ(CALL(i, 12, (IUnknown*, float*, int), &level, 0), S_OK);
    EXPECT_EQ(level, 0.25f) << "layout C: a second read gives the same";
    char text[kParamTextChars];
    // Without SendMidi, Gain's slots in layout C are 21 Get, 22 Set, 23 Format and 24 Parse. Slot
    // B is all zero, and 0 formats as (0 - 0.5) × 30 = -15.0.
    EXPECT_EQ(CALL(i, 21 + 2, (IUnknown*, char*, int), text, 0), S_OK); // Gain: Get, Set, Format, Parse
    EXPECT_STREQ(text, "-15.0");                                        // slot B was never loaded: all zero
}

// With an outer unknown set, the private interface's IUnknown slots pass through to it. AddRef and
// Release move the outer's count from 1 to 2 and back, and QueryInterface hands the outer both the
// IID and the answer.
TEST(ParamsLayouts, OuterUnknownTakesIUnknownSlots) {
    struct Outer : IUnknown {
        ULONG refs = 1;
        IID asked{};
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
            asked = iid;
            *out = this;
            return S_OK;
        }
        ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
        ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    } outer;
    PluginDescriptor d = makeDescriptor(InterfaceLayout::A, 2);
    TestParams p(d);
    p.setOuterUnknown(&outer);
    IUnknown* i = p.privateInterface();
    EXPECT_EQ(i->AddRef(), 2u);
    EXPECT_EQ(i->Release(), 1u);
    void* out = nullptr;
    EXPECT_EQ(i->QueryInterface(IID_IPersistStream, &out), S_OK);
    EXPECT_EQ(out, static_cast<void*>(&outer));
    EXPECT_TRUE(IsEqualGUID(outer.asked, IID_IPersistStream));
}

// ---- setter pattern ------------------------------------------------------------------------------

TEST_F(ParamsTest, SetterTruthTable) {
    // Row 1 is mix, with a range of 0..1. Each value is clamped, NaN going to 0 and the infinities
    // to the bounds. The change and dirty flags rise only when the stored value differs: 3 at 1.0
    // and NaN at 0 store the same value, so neither raises a flag.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float start, value, stored;
        bool changes;
    } cases[] = {
        {"in range", 0.5f, 0.25f, 0.25f, true}, {"above", 0.5f, 1.7f, 1.0f, true},
        {"below", 0.5f, -0.2f, 0.0f, true},     {"NaN", 0.5f, nan, 0.0f, true},
        {"+inf", 0.5f, inf, 1.0f, true},        {"-inf", 0.5f, -inf, 0.0f, true},
        {"same", 0.5f, 0.5f, 0.5f, false},      {"above at 1", 1.0f, 3.0f, 1.0f, false},
        {"NaN at 0", 0.0f, nan, 0.0f, false},
    };
    for (const Case& c : cases) {
        // Sets the start value, then clears the change and dirty flags so that only the call under
        // test can raise them.
        params.SetParam(1, 0, c.start);
        params.SnapshotProgram(nullptr);
        params.ClearDirty();
        EXPECT_EQ(params.SetParam(1, 0, c.value), S_OK) << "case " << c.name;
        EXPECT_EQ(programOf(params).mix, c.stored) << "case " << c.name;
        EXPECT_EQ(params.IsChanged(), c.changes) << "case " << c.name;
        EXPECT_EQ(params.IsDirty(), c.changes) << "case " << c.name;
    }
    // Wrong kind, channel or pointer.
    EXPECT_EQ(params.SetParam(3, 0, 0.5f), E_INVALIDARG);
    EXPECT_EQ(params.SetParam(0, 2, 0.5f), E_INVALIDARG);
    EXPECT_EQ(params.SetParam(0, -1, 0.5f), E_INVALIDARG);
    EXPECT_EQ(params.GetParam(0, 0, nullptr), E_POINTER);
    EXPECT_EQ(params.FormatParam(0, 0, nullptr), E_POINTER);
    EXPECT_EQ(params.ParseParam(0, 0, nullptr), E_POINTER);
    // Parse failure changes nothing.
    params.SnapshotProgram(nullptr);
    const Program before = programOf(params);
    // Text that does not parse still returns S_OK but leaves both the program and the change flag
    // untouched.
    EXPECT_EQ(params.ParseParam(1, 0, "abc"), S_OK);
    {
        const Program now = programOf(params);
        EXPECT_EQ(memcmp(&before, &now, sizeof before), 0);
    }
    EXPECT_FALSE(params.IsChanged());
}

// ---- editor windows ------------------------------------------------------------------------------

TEST_F(ParamsTest, RegisterEditorWindowTableRules) {
    // The editor table holds two entries.
    MessageWindow w1, w2, w3;
    EXPECT_EQ(params.RegisterEditorWindow(w1.hwnd, 32700), S_OK);
    // Registering the same window again reuses its entry with the new id.
    EXPECT_EQ(params.RegisterEditorWindow(w1.hwnd, 32701), S_OK); // same window: one entry, new id
    EXPECT_EQ(params.RegisterEditorWindow(w2.hwnd, 32700), S_OK);
    EXPECT_EQ(params.RegisterEditorWindow(w3.hwnd, 32700), E_OUTOFMEMORY); // two entries, full
    // An id of 0 unregisters; for a window that was never registered it still returns S_OK.
    EXPECT_EQ(params.RegisterEditorWindow(w3.hwnd, 0), S_OK);              // unregistering a stranger
    // NotifyEditors posts MAKEWPARAM(id, code), with each window's own id in the low word and the
    // code in the high word.
    params.NotifyEditors(1);
    EXPECT_EQ(w1.commands(), std::vector<WPARAM>{MAKEWPARAM(32701, 1)});
    EXPECT_EQ(w2.commands(), std::vector<WPARAM>{MAKEWPARAM(32700, 1)});
    EXPECT_TRUE(w3.commands().empty());
    EXPECT_EQ(params.RegisterEditorWindow(w1.hwnd, 0), S_OK); // frees the entry
    EXPECT_EQ(params.RegisterEditorWindow(w3.hwnd, 32700), S_OK);
    // NotifyControl posts the bare control id to every registered window.
    params.NotifyControl(1002);
    EXPECT_TRUE(w1.commands().empty());
    EXPECT_EQ(w2.commands(), std::vector<WPARAM>{1002});
    EXPECT_EQ(w3.commands(), std::vector<WPARAM>{1002});
    // A destroyed window is dropped on the next notification, freeing its entry.
    DestroyWindow(w2.hwnd);
    w2.hwnd = nullptr;
    params.NotifyEditors(0);
    // Entries now held are w2 and w3, so w1 fits only because the notification dropped the
    // destroyed w2.
    EXPECT_EQ(params.RegisterEditorWindow(w1.hwnd, 32700), S_OK);
}

TEST_F(ParamsTest, MidiControllerMovesParameterAndNotifiesControl) {
    MessageWindow w;
    params.RegisterEditorWindow(w.hwnd, 32700);
    struct Case {
        const char* name;
        int controller;
        float value;
        int control;
    } cases[] = {
        {"gain right", 1, 1.0f, 1000}, {"switch 64", 4, 64 / 127.0f, 1003}, {"choice top", 5, 1.0f, 1004}};
    for (const Case& c : cases) {
        EXPECT_EQ(params.SetMidiController(c.controller, c.value), S_OK) << "case " << c.name;
        EXPECT_EQ(w.commands(), std::vector<WPARAM>{static_cast<WPARAM>(c.control)}) << "case " << c.name;
    }
    const Program p = programOf(params);
    EXPECT_EQ(p.gain[1], 1.0f);
    EXPECT_EQ(p.output, 1u);
    EXPECT_EQ(p.mode, 2);
    params.SetMidiController(4, 63 / 127.0f);
    EXPECT_EQ(programOf(params).output, 0u);
    // Unknown, negative and out-of-range controller numbers change nothing.
    w.commands();
    const Program before = programOf(params);
    // Controllers that map to no row, such as 6 and 127, and numbers outside 0..127 return S_OK,
    // change nothing and post nothing.
    for (int controller : {6, 127, 128, 129, 1000, -1, 0x100}) {
        EXPECT_EQ(params.SetMidiController(controller, 0.0f), S_OK) << "case controller " << controller;
        const Program now = programOf(params);
        EXPECT_EQ(memcmp(&before, &now, sizeof before), 0) << "case controller " << controller;
    }
    EXPECT_TRUE(w.commands().empty());
}
