// The parameter-object tests' small effect with one parameter of each kind (gain per channel,
// mix, frequency, an output switch and a mode choice), its presets and one extra operation, the
// raw-slot call helper and the fixture that loads its factory program 0, shared by the test files.
#pragma once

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

namespace paramtest {

// The interface id the descriptor hands the parameter object as its parameter interface id.
inline const GUID kTestIid = {0x12345603, 0x1111, 0x11D1, {0x8D, 0x01, 0x4B, 0x57, 0x41, 0x5A, 0x00, 0x00}};

// Six program words match the six floats of each preset and the 24-byte Program record; pageCount
// is 2 only when notifySlots is 4, so the fixture's makeDescriptor(A, 2) gives one page.
inline PluginDescriptor makeDescriptor(InterfaceLayout layout, int notifySlots) {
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
inline constexpr ParamRow kRows[] = {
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

// One factory program: a name and one value for each of the six program words, in the word order
// of kRows.
struct Preset {
    char name[64];
    float words[6];
};
inline const Preset kPresets[2] = {{"(Default)", {0.5f, 0.5f, 0.5f, 0.5f, 0, 0}},
                                   {"Other", {0.1f, 0.9f, 0.2f, 0.3f, 0, 0}}};

// The table's extra operation: it finds the object behind the interface pointer and writes the
// descriptor's programWords, 6 with makeDescriptor; a null out returns E_POINTER and writes
// nothing.
inline HRESULT STDMETHODCALLTYPE extraAnswer(void* face, int* out) {
    if (!out) return E_POINTER;
    *out = EffectParams::FromInterface(face)->plugin().programWords;
    return S_OK;
}
// The extras list holds this one operation as an untyped pointer, as the table stores it.
inline const void* const kExtras[] = {reinterpret_cast<const void*>(&extraAnswer)};

// EffectParams over `table` whose block routine takes no memory and plays nothing: the parameter
// side alone.
class SilentParams : public EffectParams {
public:
    SilentParams(const PluginDescriptor& d, const ParamTable& table) : EffectParams(d, table) {}
    HRESULT PrepareDsp(const WAVEFORMATEX*, const WAVEFORMATEX*) override { return S_OK; }
    int Process(int, const float*, int*, float*, int*) override { return 0; }
    HRESULT ReleaseDsp() override { return S_OK; }
};

class TestParams : public SilentParams {
public:
    explicit TestParams(const PluginDescriptor& d)
        : SilentParams(d, ParamTableOf(kRows, kExtras, kPresets)) {}
    // The whole record is copied under the lock first and then brought into range in place, so
    // markChanged runs only on the final values.
    HRESULT SetProgram(const void* source) override {
        Lock lock(*this);
        memmove(currentSlot(), source, plugin().programBytes());
        for (int w = 0; w < 4; ++w)
            storeSlotFloat(w, ClampValue(slotFloat(w), 0.0f, 1.0f));
        // The switch keeps only its low byte as a truth value: 0x80 stores 1, 0x100 stores 0.
        storeWord<uint32_t>(4, (loadWord<uint32_t>(4) & 0xFF) != 0);
        const int32_t mode = loadWord<int32_t>(5);
        // Mode is clamped to 0..2, so -3 stores 0 and 7 stores 2.
        storeWord<int32_t>(5, mode < 0 ? 0 : mode > 2 ? 2 : mode);
        markChanged();
        ++setProgramCalls;
        return S_OK;
    }
    // Counts the calls that reached this override, for tests that check whether a program was set.
    int setProgramCalls = 0;
};

struct Program {
    float gain[2], mix, freq;
    uint32_t output;
    int32_t mode;
};
// Guards the record against the six words that kRows indexes, 0 to 5.
static_assert(sizeof(Program) == 24, "test program is six words");

// A failing GetProgram is recorded as a test failure, but the record is still returned.
inline Program programOf(EffectParams& p) {
    Program prog;
    EXPECT_EQ(p.GetProgram(&prog), S_OK);
    return prog;
}

// Slot `slot` of the raw vtable as a function of type F.
template <typename F> F slotFn(IUnknown* iface, int slot) {
    // The object's first word points to its vtable; slots count from 0, with IUnknown's three
    // methods first.
    void** vtbl = *reinterpret_cast<void***>(iface);
    return reinterpret_cast<F>(vtbl[slot]);
}
// Sig is the full parenthesised parameter list, the interface pointer's type first, because iface
// is passed as the first argument; the ## drops the comma when no further arguments follow.
#define CALL(iface, slot, Sig, ...) slotFn<HRESULT(STDMETHODCALLTYPE*) Sig>(iface, slot)(iface, ##__VA_ARGS__)

struct MessageBoxRecord {
    static inline std::vector<std::wstring> texts, captions;
    static inline std::vector<UINT> styles;
    // Matches the message box signature and always answers IDOK; the static vectors keep entries
    // from earlier calls until a test clears them.
    static int record(HWND, const wchar_t* text, const wchar_t* caption, UINT style) {
        texts.push_back(text);
        captions.push_back(caption);
        styles.push_back(style);
        return IDOK;
    }
};

class ParamsTest : public ::testing::Test {
protected:
    // Members initialise in declaration order, so params is built from a finished desc and iface
    // is read from a constructed params.
    PluginDescriptor desc = makeDescriptor(InterfaceLayout::A, 2);
    TestParams params{desc};
    IUnknown* iface = params.privateInterface();
    void SetUp() override {
        ASSERT_NE(iface, nullptr);
        ASSERT_EQ(params.LoadFactoryProgram(0), S_OK);
    }
};

} // namespace paramtest

using namespace paramtest;
