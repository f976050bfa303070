// EffectParams and its private interface, through a small test effect with one parameter of each
// kind: slot order by raw vtable index for the three layouts, the setter pattern, editor windows
// and notifications, program slots, meters and MIDI.
#include <gtest/gtest.h>

#include <windows.h>
#include <ocidl.h>
#include <vfwmsgs.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "effect_params.h"
#include "files/persisted_state.h"
#include "files/program_list.h"
#include "midi/loopback_midi_ports.h"
#include "message_box.h"
#include "midi_out.h"
#include "param_interface.h"
#include "params_test_support.h"

namespace {

const GUID kTestIid = {0x12345603, 0x1111, 0x11D1, {0x8D, 0x01, 0x4B, 0x57, 0x41, 0x5A, 0x00, 0x00}};

PluginDescriptor makeDescriptor(InterfaceLayout layout, int notifySlots) {
    PluginDescriptor d{};
    d.name = L"TestEffect";
    d.paramsIid = kTestIid;
    d.programWords = 6;
    d.fxpParamCount = 6;
    d.factoryPresetCount = 2;
    d.pageCount = notifySlots == 4 ? 2 : 1;
    d.notifySlots = notifySlots;
    d.layout = layout;
    return d;
}

// Words: 0, 1 gain L/R; 2 mix; 3 frequency; 4 output switch (low byte); 5 mode (int 0..2).
constexpr ParamRow kRows[] = {
    {"Gain",
     ParamKind::Continuous,
     ParamStorage::FloatWord,
     0,
     2,
     ParamMapping::Level,
     30,
     0,
     0,
     0.0f,
     1.0f,
     "%2.1f",
     0,
     {1000, 1000},
     nullptr,
     0},
    {"Mix",
     ParamKind::Continuous,
     ParamStorage::FloatWord,
     2,
     1,
     ParamMapping::Percent,
     0,
     0,
     0,
     0.0f,
     1.0f,
     "%2.1f",
     2,
     {1001, 0},
     nullptr,
     0},
    {"Freq",
     ParamKind::Continuous,
     ParamStorage::FloatWord,
     3,
     1,
     ParamMapping::Exponential,
     50,
     16,
     0,
     0.0f,
     1.0f,
     "%3.0f",
     3,
     {1002, 0},
     nullptr,
     0},
    {"Output",
     ParamKind::Switch,
     ParamStorage::LowByte,
     4,
     1,
     ParamMapping::Linear,
     0,
     1,
     0,
     0.0f,
     1.0f,
     nullptr,
     4,
     {1003, 0},
     nullptr,
     0},
    {"Mode",
     ParamKind::Choice,
     ParamStorage::IntWord,
     5,
     1,
     ParamMapping::Linear,
     0,
     1,
     3,
     0.0f,
     1.0f,
     nullptr,
     5,
     {1004, 0},
     nullptr,
     0},
};

struct Preset {
    char name[64];
    float words[6];
};
const Preset kPresets[2] = {{"(Default)", {0.5f, 0.5f, 0.5f, 0.5f, 0, 0}},
                            {"Other", {0.1f, 0.9f, 0.2f, 0.3f, 0, 0}}};

HRESULT STDMETHODCALLTYPE extraAnswer(void* face, int* out) {
    if (!out) return E_POINTER;
    *out = EffectParams::FromInterface(face)->plugin().programWords;
    return S_OK;
}
const void* const kExtras[] = {reinterpret_cast<const void*>(&extraAnswer)};

class TestParams : public EffectParams {
public:
    explicit TestParams(const PluginDescriptor& d)
        : EffectParams(d, ParamTable{kRows, 5, kExtras, 1, kPresets}) {}
    HRESULT PrepareDsp(const WAVEFORMATEX*, const WAVEFORMATEX*) override { return S_OK; }
    int Process(int, const float*, int*, float*, int*) override { return 0; }
    HRESULT ReleaseDsp() override { return S_OK; }
    HRESULT SetProgram(const void* source) override {
        Lock lock(*this);
        memmove(currentSlot(), source, plugin().programBytes());
        for (int w = 0; w < 4; ++w)
            storeSlotFloat(w, ClampValue(slotFloat(w), 0.0f, 1.0f));
        storeWord<uint32_t>(4, (loadWord<uint32_t>(4) & 0xFF) != 0);
        const int32_t mode = loadWord<int32_t>(5);
        storeWord<int32_t>(5, mode < 0 ? 0 : mode > 2 ? 2 : mode);
        markChanged();
        ++setProgramCalls;
        return S_OK;
    }
    int setProgramCalls = 0;
};

struct Program {
    float gain[2], mix, freq;
    uint32_t output;
    int32_t mode;
};
static_assert(sizeof(Program) == 24, "test program is six words");

Program programOf(EffectParams& p) {
    Program prog;
    EXPECT_EQ(p.GetProgram(&prog), S_OK);
    return prog;
}

// Slot `slot` of the raw vtable as a function of type F.
template <typename F> F slotFn(IUnknown* iface, int slot) {
    void** vtbl = *reinterpret_cast<void***>(iface);
    return reinterpret_cast<F>(vtbl[slot]);
}
#define CALL(iface, slot, Sig, ...) slotFn<HRESULT(STDMETHODCALLTYPE*) Sig>(iface, slot)(iface, ##__VA_ARGS__)

using paramtest::LoopbackMidi;

struct MessageBoxRecord {
    static std::vector<std::wstring> texts, captions;
    static std::vector<UINT> styles;
    static int record(HWND, const wchar_t* text, const wchar_t* caption, UINT style) {
        texts.push_back(text);
        captions.push_back(caption);
        styles.push_back(style);
        return IDOK;
    }
};
std::vector<std::wstring> MessageBoxRecord::texts, MessageBoxRecord::captions;
std::vector<UINT> MessageBoxRecord::styles;

using paramtest::MessageWindow;

class ParamsTest : public ::testing::Test {
protected:
    PluginDescriptor desc = makeDescriptor(InterfaceLayout::A, 2);
    TestParams params{desc};
    IUnknown* iface = params.privateInterface();
    void SetUp() override {
        ASSERT_NE(iface, nullptr);
        ASSERT_EQ(params.LoadFactoryProgram(0), S_OK);
    }
};

} // namespace

// ---- interface slot order ------------------------------------------------------------------------

TEST_F(ParamsTest, LayoutAFrameworkSlotsByIndex) {
    // 0-2 IUnknown without an outer unknown: answers its own IID, counts nothing.
    void* out = nullptr;
    EXPECT_EQ(CALL(iface, 0, (IUnknown*, REFIID, void**), kTestIid, &out), S_OK);
    EXPECT_EQ(out, iface);
    EXPECT_EQ(CALL(iface, 0, (IUnknown*, REFIID, void**), IID_IClassFactory, &out), E_NOINTERFACE);

    Program prog{{0.25f, 0.75f}, 0.1f, 0.2f, 1, 2};
    EXPECT_EQ(CALL(iface, 4, (IUnknown*, const void*), &prog), S_OK); // SetProgram
    Program back{};
    EXPECT_EQ(CALL(iface, 3, (IUnknown*, void*), &back), S_OK); // GetProgram
    EXPECT_EQ(memcmp(&back, &prog, sizeof prog), 0);
    EXPECT_EQ(CALL(iface, 3, (IUnknown*, void*), nullptr), E_POINTER);

    EXPECT_EQ(CALL(iface, 5, (IUnknown*, int, float), 1, 1.0f), S_OK); // SetMidiController
    EXPECT_EQ(programOf(params).gain[1], 1.0f);

    WAVEFORMATEX wf{};
    EXPECT_EQ(CALL(iface, 6, (IUnknown*, WAVEFORMATEX*, int), &wf, 0), VFW_E_NOT_CONNECTED);
    WAVEFORMATEX in{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    params.SetWaveFormat(&in, 0);
    EXPECT_EQ(CALL(iface, 6, (IUnknown*, WAVEFORMATEX*, int), &wf, 0), S_OK);
    EXPECT_EQ(wf.nSamplesPerSec, 22050u);
    EXPECT_EQ(CALL(iface, 6, (IUnknown*, WAVEFORMATEX*, int), &wf, 2), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(CALL(iface, 6, (IUnknown*, WAVEFORMATEX*, int), nullptr, 0), E_POINTER);

    MessageWindow w;
    EXPECT_EQ(CALL(iface, 7, (IUnknown*, HWND, int), w.hwnd, 32700), S_OK); // RegisterEditorWindow
    EXPECT_EQ(CALL(iface, 8, (IUnknown*, int), 1), S_OK);                   // SelectProgramSlot
    EXPECT_EQ(params.CurrentSlotIndex(), 1);
    EXPECT_EQ(w.commands(), std::vector<WPARAM>{32700});
    {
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
    EXPECT_EQ(CALL(iface, 14, (IUnknown*)), S_OK); // OpenMidiPorts (this plug-in has no MIDI)

    // 15-23 meters.
    EXPECT_EQ(CALL(iface, 23, (IUnknown*, BYTE), 1), S_OK); // SetMeterActive
    BYTE byte = 9;
    EXPECT_EQ(CALL(iface, 22, (IUnknown*, BYTE*), &byte), S_OK);
    EXPECT_EQ(byte, 1);
    EXPECT_EQ(CALL(iface, 19, (IUnknown*, BYTE), 0), S_OK); // SetMeterSource output
    EXPECT_EQ(CALL(iface, 18, (IUnknown*, BYTE*), &byte), S_OK);
    EXPECT_EQ(byte, 0);
    EXPECT_TRUE(params.MeterOutputOn());
    EXPECT_EQ(CALL(iface, 21, (IUnknown*, BYTE), 0), S_OK); // SetMeterEnabled off
    EXPECT_EQ(CALL(iface, 20, (IUnknown*, BYTE*), &byte), S_OK);
    EXPECT_EQ(byte, 0);
    EXPECT_FALSE(params.MeterOutputOn());
    params.SetMeterEnabled(1);
    const float block[] = {0.5f, -0.75f};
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
    EXPECT_EQ(InterfaceSlotCount(params.paramTable(), InterfaceLayout::A), 24 + 5 + 5 + 5 + 3 + 3 + 1);
    LoopbackMidi midi;
    params.SetMidiOut(&midi);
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
    EXPECT_STREQ(text, "15.0");
    EXPECT_EQ(CALL(iface, 28, (IUnknown*, const char*, int), "-15", 0), S_OK);
    EXPECT_EQ(programOf(params).gain[0], 0.0f);
    // Mix (one channel) 29-33.
    EXPECT_EQ(CALL(iface, 33, (IUnknown*, const char*), "3"), S_OK);
    EXPECT_EQ(CALL(iface, 29, (IUnknown*, float*), &v), S_OK);
    EXPECT_FLOAT_EQ(v, 0.03f);
    EXPECT_EQ(CALL(iface, 30, (IUnknown*, float), 0.999f), S_OK);
    EXPECT_EQ(CALL(iface, 31, (IUnknown*)), S_OK);
    // Freq 34-38.
    EXPECT_EQ(CALL(iface, 38, (IUnknown*, const char*), "200"), S_OK);
    EXPECT_EQ(CALL(iface, 37, (IUnknown*, char*), text), S_OK);
    EXPECT_STREQ(text, "200");
    // Output switch 39-41; Mode choice 42-44.
    BYTE on = 0;
    EXPECT_EQ(CALL(iface, 40, (IUnknown*, BYTE), 7), S_OK);
    EXPECT_EQ(CALL(iface, 39, (IUnknown*, BYTE*), &on), S_OK);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(programOf(params).output, 1u);
    EXPECT_EQ(CALL(iface, 41, (IUnknown*)), S_OK);
    int mode = -1;
    EXPECT_EQ(CALL(iface, 43, (IUnknown*, int), 5), S_OK);
    EXPECT_EQ(CALL(iface, 42, (IUnknown*, int*), &mode), S_OK);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(CALL(iface, 44, (IUnknown*)), S_OK);
    // 45: the effect's extra.
    int answer = 0;
    EXPECT_EQ(CALL(iface, 45, (IUnknown*, int*), &answer), S_OK);
    EXPECT_EQ(answer, 6);

    const std::vector<uint32_t> expected = {ControlChangeMessage(3, 1, 127),  // gain R 1.0
                                            ControlChangeMessage(3, 2, 126),  // mix 0.999
                                            ControlChangeMessage(3, 4, 127),  // switch on
                                            ControlChangeMessage(3, 5, 105)}; // choice 2 of 3
    EXPECT_EQ(midi.sent, expected);
    EXPECT_EQ(expected[0], 0x7F01B3u);
    params.SetMidiOut(nullptr);
}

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
    EXPECT_EQ(CALL(i, 21 + 2, (IUnknown*, char*, int), text, 0), S_OK); // Gain: Get, Set, Format, Parse
    EXPECT_STREQ(text, "-15.0");                                        // slot B was never loaded: all zero
}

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
    EXPECT_EQ(params.ParseParam(1, 0, "abc"), S_OK);
    {
        const Program now = programOf(params);
        EXPECT_EQ(memcmp(&before, &now, sizeof before), 0);
    }
    EXPECT_FALSE(params.IsChanged());
}

// ---- editor windows ------------------------------------------------------------------------------

TEST_F(ParamsTest, RegisterEditorWindowTableRules) {
    MessageWindow w1, w2, w3;
    EXPECT_EQ(params.RegisterEditorWindow(w1.hwnd, 32700), S_OK);
    EXPECT_EQ(params.RegisterEditorWindow(w1.hwnd, 32701), S_OK); // same window: one entry, new id
    EXPECT_EQ(params.RegisterEditorWindow(w2.hwnd, 32700), S_OK);
    EXPECT_EQ(params.RegisterEditorWindow(w3.hwnd, 32700), E_OUTOFMEMORY); // two entries, full
    EXPECT_EQ(params.RegisterEditorWindow(w3.hwnd, 0), S_OK);              // unregistering a stranger
    params.NotifyEditors(1);
    EXPECT_EQ(w1.commands(), std::vector<WPARAM>{MAKEWPARAM(32701, 1)});
    EXPECT_EQ(w2.commands(), std::vector<WPARAM>{MAKEWPARAM(32700, 1)});
    EXPECT_TRUE(w3.commands().empty());
    EXPECT_EQ(params.RegisterEditorWindow(w1.hwnd, 0), S_OK); // frees the entry
    EXPECT_EQ(params.RegisterEditorWindow(w3.hwnd, 32700), S_OK);
    params.NotifyControl(1002);
    EXPECT_TRUE(w1.commands().empty());
    EXPECT_EQ(w2.commands(), std::vector<WPARAM>{1002});
    EXPECT_EQ(w3.commands(), std::vector<WPARAM>{1002});
    // A destroyed window is dropped on the next notification, freeing its entry.
    DestroyWindow(w2.hwnd);
    w2.hwnd = nullptr;
    params.NotifyEditors(0);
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
    for (int controller : {6, 127, 128, 129, 1000, -1, 0x100}) {
        EXPECT_EQ(params.SetMidiController(controller, 0.0f), S_OK) << "case controller " << controller;
        const Program now = programOf(params);
        EXPECT_EQ(memcmp(&before, &now, sizeof before), 0) << "case controller " << controller;
    }
    EXPECT_TRUE(w.commands().empty());
}

// ---- program slots -------------------------------------------------------------------------------

TEST_F(ParamsTest, SelectAndCopyProgramSlots) {
    params.SetCurrentSlotIndex(1);
    params.LoadFactoryProgram(1);
    params.SetCurrentSlotIndex(0);
    params.LoadFactoryProgram(0);
    MessageWindow w;
    params.RegisterEditorWindow(w.hwnd, 32700);
    params.SnapshotProgram(nullptr);
    params.ClearDirty();

    EXPECT_EQ(params.SelectProgramSlot(1), S_OK);
    Program snap{};
    EXPECT_TRUE(params.SnapshotProgram(&snap)) << "slot B reaches the next block as a change";
    EXPECT_EQ(snap.gain[0], 0.1f);
    EXPECT_EQ(w.commands(), std::vector<WPARAM>{32700});
    EXPECT_EQ(params.SelectProgramSlot(2), E_INVALIDARG);
    EXPECT_EQ(params.CurrentSlotIndex(), 1);

    params.SelectProgramSlot(0);
    w.commands();
    params.SnapshotProgram(nullptr);
    params.ClearDirty();
    EXPECT_EQ(params.CopyProgramSlot(), S_OK);
    Program a{}, b{};
    params.GetSlotProgram(0, &a);
    params.GetSlotProgram(1, &b);
    EXPECT_EQ(memcmp(&a, &b, sizeof a), 0);
    EXPECT_FALSE(params.IsChanged());
    EXPECT_FALSE(params.IsDirty());
    EXPECT_TRUE(w.commands().empty());

    EXPECT_EQ(params.LoadFactoryProgram(2), E_INVALIDARG);
    EXPECT_EQ(params.LoadFactoryProgram(-1), E_INVALIDARG);
    EXPECT_STREQ(params.FactoryProgramName(1), "Other");
}

TEST_F(ParamsTest, SnapshotReportsChangeOnce) {
    EXPECT_TRUE(params.SnapshotProgram(nullptr));
    EXPECT_FALSE(params.SnapshotProgram(nullptr));
    params.SetParam(2, 0, 0.9f);
    Program snap{};
    EXPECT_TRUE(params.SnapshotProgram(&snap));
    EXPECT_EQ(snap.freq, 0.9f);
    EXPECT_FALSE(params.SnapshotProgram(&snap));
    EXPECT_EQ(params.ProgramByte(4), 0);
    params.SetSwitch(3, 0, true);
    EXPECT_EQ(params.ProgramByte(4), 1);
    EXPECT_EQ(params.ProgramByte(99), 0);
}

// ---- meters --------------------------------------------------------------------------------------

TEST_F(ParamsTest, MetersFollowTheBlockAlgorithm) {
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
    params.MeterInputBlock(silent, 2, 2); // not read since: values stay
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
    params.GetPeakHold(&peak);
    EXPECT_EQ(peak, 0.6f);
    params.MeterInputBlock(mono, 2, 1); // mono: both get the largest
    params.GetMeter(&l, 0);
    params.GetMeter(&r, 1);
    EXPECT_EQ(l, 0.4f);
    EXPECT_EQ(r, 0.4f);

    // Switch changes reset the peak hold; output while inactive leaves both flags off.
    params.SetMeterActive(0);
    params.GetPeakHold(&peak);
    EXPECT_EQ(peak, 0.0f);
    params.SetMeterSource(0);
    EXPECT_FALSE(params.MeterInputOn());
    EXPECT_FALSE(params.MeterOutputOn());
    EXPECT_EQ(params.GetMeter(nullptr, 0), E_POINTER);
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
    EXPECT_EQ(CALL(iface, 4, (IUnknown*, const void*), nullptr), E_POINTER);
    EXPECT_EQ(CALL(iface, 0, (IUnknown*, REFIID, void**), kTestIid, nullptr), E_POINTER);
}

// ---- effect-program files, persisted state, program list and MIDI ports wired in ---------------

TEST_F(ParamsTest, ProgramFilesRoundTripThroughTheInterface) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string path =
        std::string(temp) + "params_test_" + std::to_string(GetCurrentProcessId()) + ".fxp";
    Program saved{{0.25f, 0.75f}, 0.1f, 0.2f, 1, 2};
    ASSERT_EQ(params.SetProgram(&saved), S_OK);
    ASSERT_EQ(CALL(iface, 10, (IUnknown*, const char*), path.c_str()), S_OK);
    ASSERT_EQ(params.LoadFactoryProgram(1), S_OK);
    MessageWindow w;
    params.RegisterEditorWindow(w.hwnd, 32700);
    ASSERT_EQ(CALL(iface, 9, (IUnknown*, const char*), path.c_str()), S_OK);
    const Program loaded = programOf(params);
    EXPECT_EQ(memcmp(&saved, &loaded, sizeof saved), 0);
    EXPECT_EQ(w.commands(), std::vector<WPARAM>{32700});
    DeleteFileA(path.c_str());

    // Persisted state saves slot A and loads into the current slot; the program list picks presets.
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    const ProgramFormat format = ProgramFormatOf(desc);
    params.SelectProgramSlot(1);
    ASSERT_EQ(PersistSave(format, params.programTarget(), stream, TRUE), S_OK);
    EXPECT_EQ(PersistIsDirty(params.programTarget()), S_FALSE);
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    ASSERT_EQ(PersistLoad(format, params.programTarget(), stream), S_OK);
    Program a{};
    params.GetSlotProgram(0, &a);
    const Program current = programOf(params);
    EXPECT_EQ(memcmp(&a, &current, sizeof a), 0);
    stream->Release();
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

class TapParams : public EffectParams {
public:
    explicit TapParams(const PluginDescriptor& d)
        : EffectParams(d, ParamTable{kTapRows, 1, nullptr, 0, nullptr}) {}
    HRESULT PrepareDsp(const WAVEFORMATEX*, const WAVEFORMATEX*) override { return S_OK; }
    int Process(int, const float*, int*, float*, int*) override { return 0; }
    HRESULT ReleaseDsp() override { return S_OK; }
};

} // namespace

TEST(ParamsRows, EightTapsReachTheirOwnControls) {
    PluginDescriptor d = makeDescriptor(InterfaceLayout::A, 2);
    d.programWords = d.fxpParamCount = 8;
    d.factoryPresetCount = 0;
    TapParams params(d);
    MessageWindow w;
    params.RegisterEditorWindow(w.hwnd, 32700);
    std::vector<WPARAM> expected;
    for (int tap = 0; tap < 8; ++tap) {
        params.SetMidiController(20 + tap, 0.125f * tap);
        float v = -1;
        EXPECT_EQ(params.GetParam(0, tap, &v), S_OK);
        EXPECT_EQ(v, 0.125f * tap) << "case tap " << tap;
        expected.push_back(2001 + tap);
    }
    EXPECT_EQ(w.commands(), expected);
    EXPECT_EQ(params.SetParam(0, 8, 0.5f), E_INVALIDARG) << "case a ninth tap";
    params.SetMidiController(28, 0.5f); // the next controller belongs to no tap
    EXPECT_TRUE(w.commands().empty());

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
    const std::wstring name = L"ZephTest_" + std::to_wstring(GetCurrentProcessId());
    const std::wstring key = L"Software\\pernitode\\" + name;
    HKEY k = nullptr;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
        ERROR_SUCCESS);
    const DWORD on = 1, inChannel = 2, outChannel = 4, device = 0;
    RegSetValueExW(k, L"MIDI-Automation", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), 4);
    RegSetValueExW(k, L"MIDI-Output", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), 4);
    RegSetValueExW(k, L"MIDI-In Device", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&device), 4);
    RegSetValueExW(k, L"MIDI-In Channel", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&inChannel), 4);
    RegSetValueExW(k, L"MIDI-Out Device", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&device), 4);
    RegSetValueExW(k, L"MIDI-Out Channel", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&outChannel), 4);
    RegCloseKey(k);

    LoopbackMidiPorts loopback;
    MidiPorts* previous = SetMidiPorts(&loopback);
    {
        PluginDescriptor d = makeDescriptor(InterfaceLayout::A, 2);
        d.name = name.c_str();
        d.midi = true;
        TestParams params(d);
        params.LoadFactoryProgram(0);
        ASSERT_EQ(params.OpenMidiPorts(), S_OK); // the filter does this once the object is built
        EXPECT_EQ(loopback.openInputCount(), 1);
        EXPECT_EQ(loopback.feed(0x7F01B2), 1); // controller 1 = 127 on channel 2
        for (int i = 0; i < 200 && programOf(params).gain[1] != 1.0f; ++i)
            Sleep(5);
        EXPECT_EQ(programOf(params).gain[1], 1.0f);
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
