// A plug-in with meters of its own (interface layout B), on a small effect through the block
// adapter: two parameter rows and one indicator between the input and the output accessors.
// Slots by raw vtable index, the accessors' argument checks, the two forms of the block update,
// the independence of the two sides, and the framework meter row's per-block form in layout C.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "channel_map.h"
#include "dsp_effect.h"
#include "own_meter_ops.h"
#include "param_interface.h"

namespace {

const GUID kMiniIid = {0x12345604, 0x1111, 0x11D1, {0x8D, 0x01, 0x4B, 0x57, 0x41, 0x5A, 0x00, 0x00}};

// Words: 0 gain (0..1, the output's factor), 1 bypass switch (low byte).
struct MiniProgram {
    float gain;
    uint32_t bypass;
};

struct MiniSettings {
    float gain;
};
MiniSettings Derive(const MiniProgram& p, double) {
    return MiniSettings{p.bypass ? 1.0f : p.gain};
}

// Output channel c = input channel InputChannelOf(c, in) times the gain.
class MiniDsp {
public:
    bool prepare(double, int inChannels, int outChannels) {
        m_in = inChannels;
        m_out = outChannels;
        m_prepared = true;
        return true;
    }
    void release() { m_prepared = false; }
    void reset() {}
    bool prepared() const { return m_prepared; }
    void configure(const MiniSettings& s) { m_gain = s.gain; }
    void setOutChannels(int outChannels) { m_out = outChannels; }
    int inChannels() const { return m_in; }
    int outChannels() const { return m_out; }
    void armTail() {}
    int takeTail(int) { return 0; }
    int64_t tailLeft() const { return 0; }
    void process(const float* in, float* out, int frames) {
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < m_out; ++c)
                out[i * m_out + c] = in ? in[i * m_in + InputChannelOf(c, m_in)] * m_gain : 0.0f;
    }

private:
    bool m_prepared = false;
    int m_in = 2, m_out = 2;
    float m_gain = 1.0f;
};

// clang-format off
constexpr ParamRow kMiniRows[] = {
    // name    kind                   storage                  word ch mapping                a  b  steps min   max   format   midi control
    {"Gain",   ParamKind::Continuous, ParamStorage::FloatWord, 0,   1, ParamMapping::Percent, 0, 0, 0,    0.0f, 1.0f, "%3.0f", 2,   {1000, 0}},
    {"Bypass", ParamKind::Switch,     ParamStorage::LowByte,   1,   1, ParamMapping::Linear,  0, 1, 0,    0.0f, 1.0f, nullptr, 3,   {1001, 0}},
};
// clang-format on
static_assert(ParamRowsWellFormed(kMiniRows, 2), "rows inside the program");

// The indicator: 1 while the last input block reached full scale on either channel.
HRESULT STDMETHODCALLTYPE getFullScaleFlag(void* face, char* dest) {
    if (!dest) return E_POINTER;
    const LevelMeter& in = EffectParams::FromInterface(face)->OwnMeter(EffectParams::MeterSide::Input);
    *dest = in.level(0) >= 1.0f || in.level(1) >= 1.0f;
    return S_OK;
}

const void* const kMiniExtras[] = {ZEPH_INPUT_METER_SLOTS, ComSlot(&getFullScaleFlag),
                                   ZEPH_OUTPUT_METER_SLOTS};
const FactoryPreset<MiniProgram> kMiniPresets[] = {{"(Default)", {0.5f, 0}}};

PluginDescriptor miniDescriptor(InterfaceLayout layout, MeterKind meter) {
    PluginDescriptor d{};
    d.name = L"MiniOwnMeters";
    d.paramsIid = kMiniIid;
    d.programWords = 2;
    d.fxpParamCount = 2;
    d.factoryPresetCount = 1;
    d.pageCount = 1;
    d.notifySlots = 2;
    d.meter = meter;
    d.midi = layout != InterfaceLayout::C;
    d.channelRule = ChannelRule::EqualToInput;
    d.outputSwitchWord = -1;
    d.layout = layout;
    return d;
}

class MiniEffect : public DspEffect<MiniProgram, MiniSettings, MiniDsp> {
public:
    MiniEffect(const PluginDescriptor& d, MeterForm form)
        : DspEffect(d, ParamTableOf(kMiniRows, kMiniExtras, kMiniPresets)) {
        setOwnMeterForm(form);
        LoadFactoryProgram(0);
    }
    HRESULT OpenMidiPorts() override {
        ++portOpens;
        return S_OK;
    }
    int portOpens = 0;
};

// Slot `slot` of the raw vtable as a function of type F.
template <typename F> F slotFn(IUnknown* iface, int slot) {
    void** vtbl = *reinterpret_cast<void***>(iface);
    return reinterpret_cast<F>(vtbl[slot]);
}
#define CALL(iface, slot, Sig, ...) slotFn<HRESULT(STDMETHODCALLTYPE*) Sig>(iface, slot)(iface, ##__VA_ARGS__)

// Slots of the mini effect in layout B: groups 15-19 (Gain) and 20-22 (Bypass), then the extras.
enum MiniSlot {
    kOpenMidiPorts = 14,
    kGetGain = 15,
    kGetBypass = 20,
    kGetInputMeter = 23,
    kGetInputPeakHold = 24,
    kResetInputPeakHold = 25,
    kGetFullScaleFlag = 26,
    kGetOutputMeter = 27,
    kGetOutputPeakHold = 28,
    kResetOutputPeakHold = 29,
    kSlotCount = 30,
};

// A prepared mini effect on stereo float formats; blocks of constant stereo levels.
struct Rig {
    PluginDescriptor d;
    MiniEffect effect;
    WAVEFORMATEX format{WAVE_FORMAT_IEEE_FLOAT, 2, 48000, 48000 * 8, 8, 32, 0};
    IUnknown* face;
    explicit Rig(MeterForm form, InterfaceLayout layout = InterfaceLayout::B,
                 MeterKind meter = MeterKind::Own)
        : d(miniDescriptor(layout, meter)), effect(d, form), face(effect.privateInterface()) {
        effect.SetWaveFormat(&format, 0);
        effect.SetWaveFormat(&format, 1);
        EXPECT_EQ(effect.PrepareDsp(&format, &format), S_OK);
    }
    void block(float left, float right) {
        const float in[8] = {left, -right, -left, right, left * 0.5f, right * 0.5f, 0.0f, 0.0f};
        float out[8];
        int inFrames = 4, outFrames = 4;
        ASSERT_EQ(effect.Process(1, in, &inFrames, out, &outFrames), 0);
    }
    float meter(int slot, int channel) {
        float v = -1.0f;
        EXPECT_EQ(CALL(face, slot, (IUnknown*, float*, int), &v, channel), S_OK);
        return v;
    }
    float peak(int slot) {
        float v = -1.0f;
        EXPECT_EQ(CALL(face, slot, (IUnknown*, float*), &v), S_OK);
        return v;
    }
};

} // namespace

TEST(OwnMeters, LayoutBSlotsByIndex) {
    Rig rig(MeterForm::PerBlock);
    EXPECT_EQ(InterfaceSlotCount(rig.effect.paramTable(), InterfaceLayout::B), kSlotCount);
    EXPECT_EQ(CALL(rig.face, kOpenMidiPorts, (IUnknown*)), S_OK);
    EXPECT_EQ(rig.effect.portOpens, 1) << "case slot 14 is OpenMidiPorts";
    float gain = 0;
    EXPECT_EQ(CALL(rig.face, kGetGain, (IUnknown*, float*), &gain), S_OK);
    EXPECT_EQ(gain, 0.5f) << "case slot 15 opens the first group";
    BYTE bypass = 9;
    EXPECT_EQ(CALL(rig.face, kGetBypass, (IUnknown*, BYTE*), &bypass), S_OK);
    EXPECT_EQ(bypass, 0) << "case the second group follows the first's five operations";

    rig.block(1.0f, 0.5f); // output = input x 0.5
    EXPECT_EQ(rig.meter(kGetInputMeter, 0), 1.0f);
    EXPECT_EQ(rig.meter(kGetInputMeter, 1), 0.5f);
    EXPECT_EQ(rig.peak(kGetInputPeakHold), 1.0f);
    char full = 0;
    EXPECT_EQ(CALL(rig.face, kGetFullScaleFlag, (IUnknown*, char*), &full), S_OK);
    EXPECT_EQ(full, 1) << "case the indicator sits between the two sides";
    EXPECT_EQ(rig.meter(kGetOutputMeter, 0), 0.5f);
    EXPECT_EQ(rig.meter(kGetOutputMeter, 1), 0.25f);
    EXPECT_EQ(rig.peak(kGetOutputPeakHold), 0.5f);
    EXPECT_EQ(CALL(rig.face, kResetOutputPeakHold, (IUnknown*)), S_OK);
    EXPECT_EQ(rig.peak(kGetOutputPeakHold), 0.0f);
    EXPECT_EQ(CALL(rig.face, kResetInputPeakHold, (IUnknown*)), S_OK);
    EXPECT_EQ(rig.peak(kGetInputPeakHold), 0.0f);
}

TEST(OwnMeters, AccessorsCheckChannelAndPointer) {
    Rig rig(MeterForm::SinceLastRead);
    rig.block(0.75f, 0.25f);
    for (int slot : {int(kGetInputMeter), int(kGetOutputMeter)}) {
        const std::string side = slot == kGetInputMeter ? "input" : "output";
        for (int channel : {2, -1, 1000}) {
            float v = 7.0f;
            EXPECT_EQ(CALL(rig.face, slot, (IUnknown*, float*, int), &v, channel), E_INVALIDARG)
                << "case " << side << " channel " << channel;
            EXPECT_EQ(v, 7.0f) << "case " << side << " channel " << channel;
        }
        EXPECT_EQ(CALL(rig.face, slot, (IUnknown*, float*, int), nullptr, 0), E_POINTER) << "case " << side;
        EXPECT_EQ(CALL(rig.face, slot + 1, (IUnknown*, float*), nullptr), E_POINTER) << "case " << side;
    }
    // A refused read marks nothing: the failed calls above left the since-the-last-read values.
    rig.block(0.0f, 0.0f);
    EXPECT_EQ(rig.meter(kGetInputMeter, 0), 0.75f);
    EXPECT_EQ(rig.meter(kGetInputMeter, 1), 0.25f);
}

TEST(OwnMeters, BlockFormsAndReads) {
    // Steps: 'L' a loud block (0.8 / 0.4), 'Q' a quiet one (0.2 / 0.1), 'R' a read of the input
    // level (left), 'P' a peak-hold reset of the input. `left` is the input's left level read at
    // the end, `peak` its peak hold.
    struct Case {
        const char* name;
        MeterForm form;
        const char* steps;
        float left;
        float peak;
    } cases[] = {
        {"per block: loud then quiet reads quiet", MeterForm::PerBlock, "LQ", 0.2f, 0.8f},
        {"per block: two reads give the same", MeterForm::PerBlock, "LRR", 0.8f, 0.8f},
        {"per block: reset holds 0 until a block", MeterForm::PerBlock, "LP", 0.8f, 0.0f},
        {"per block: the next block raises the peak", MeterForm::PerBlock, "LPQ", 0.2f, 0.2f},
        {"since read: loud, read, quiet reads quiet", MeterForm::SinceLastRead, "LRQ", 0.2f, 0.8f},
        {"since read: loud, quiet without a read reads loud", MeterForm::SinceLastRead, "LQ", 0.8f, 0.8f},
        {"since read: two reads give the same", MeterForm::SinceLastRead, "LRR", 0.8f, 0.8f},
        {"since read: reset then quiet", MeterForm::SinceLastRead, "LRPQ", 0.2f, 0.2f},
    };
    for (const Case& c : cases) {
        Rig rig(c.form);
        float read = -1.0f;
        for (const char* s = c.steps; *s; ++s) {
            if (*s == 'L') rig.block(0.8f, 0.4f);
            if (*s == 'Q') rig.block(0.2f, 0.1f);
            if (*s == 'R') read = rig.meter(kGetInputMeter, 0);
            if (*s == 'P') CALL(rig.face, kResetInputPeakHold, (IUnknown*));
        }
        if (c.steps[2] == 'R') {
            EXPECT_EQ(read, c.left) << "case " << c.name << ": the first of the two reads";
        }
        EXPECT_EQ(rig.meter(kGetInputMeter, 0), c.left) << "case " << c.name;
        EXPECT_EQ(rig.peak(kGetInputPeakHold), c.peak) << "case " << c.name;
    }
}

TEST(OwnMeters, SidesAreIndependent) {
    Rig rig(MeterForm::SinceLastRead);
    rig.block(0.8f, 0.4f);                         // output 0.4 / 0.2
    EXPECT_EQ(rig.meter(kGetInputMeter, 0), 0.8f); // marks the input side only
    CALL(rig.face, kResetInputPeakHold, (IUnknown*));
    rig.block(0.2f, 0.1f); // output 0.1 / 0.05
    EXPECT_EQ(rig.meter(kGetInputMeter, 0), 0.2f) << "case the input was read";
    EXPECT_EQ(rig.meter(kGetOutputMeter, 0), 0.4f) << "case the output was not read";
    EXPECT_EQ(rig.meter(kGetOutputMeter, 1), 0.2f);
    EXPECT_EQ(rig.peak(kGetInputPeakHold), 0.2f) << "case the input's reset";
    EXPECT_EQ(rig.peak(kGetOutputPeakHold), 0.4f) << "case the output's peak untouched";
    // The framework meter row of the same object stays unused.
    float row = -1.0f;
    EXPECT_EQ(rig.effect.GetMeter(&row, 0, false), S_OK);
    EXPECT_EQ(row, 0.0f);
}

TEST(OwnMeters, LayoutCMeterRowIsPerBlockAndLayoutAKeepsItSinceTheLastRead) {
    struct Case {
        const char* name;
        InterfaceLayout layout;
        int getMeterSlot;
        float afterQuiet;
    } cases[] = {
        {"layout C: GetMeter marks nothing, each block from 0", InterfaceLayout::C, 12, 0.2f},
        {"layout A: no read, the loud block stays", InterfaceLayout::A, 15, 0.8f},
    };
    for (const Case& c : cases) {
        Rig rig(MeterForm::PerBlock, c.layout, MeterKind::ShowMeter);
        rig.effect.SetMeterActive(1); // source input
        rig.block(0.8f, 0.4f);
        rig.block(0.2f, 0.1f);
        float level = -1.0f;
        float peak = -1.0f;
        EXPECT_EQ(rig.effect.GetMeter(&level, 0, false), S_OK);
        EXPECT_EQ(level, c.afterQuiet) << "case " << c.name;
        EXPECT_EQ(rig.effect.GetPeakHold(&peak), S_OK);
        EXPECT_EQ(peak, 0.8f) << "case " << c.name;
        EXPECT_EQ(rig.meter(c.getMeterSlot, 1), c.afterQuiet / 2) << "case " << c.name;
        // The own records stay unused in a plug-in with the framework meter row.
        EXPECT_EQ(rig.effect.OwnMeter(EffectParams::MeterSide::Input).level(0), 0.0f) << "case " << c.name;
    }
}
