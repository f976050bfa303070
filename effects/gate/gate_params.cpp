/*
 * Builds the noise gate's parameter object from the gate's eight rows, a table of extra interface
 * slots and the factory presets, and overrides a few framework defaults. SetParam sends Open and
 * Close to SetOpen and SetClose, which work under the object's lock and keep Close at or below
 * Open; every other row goes to the default setter. FormatParam prints Attack, Decay and Release
 * through the time texts, and the stage-flag slots report the DSP's lights through StageLit.
 */
#include "gate_params.h"

#include <iterator>

#include "descriptor.h"
#include "gate_interface.h"
#include "own_meter_ops.h"
#include "time_text.h"

namespace {

// Each stage gets its own instantiation, so the slot needs no argument to name it. A null dest
// returns before StageLit runs, so the light is not marked read.
template <GateStage Stage> HRESULT STDMETHODCALLTYPE getStageFlag(void* face, BYTE* dest) {
    if (!dest) return E_POINTER;
    *dest = static_cast<GateParams*>(EffectParams::FromInterface(face))->StageLit(Stage) ? 1 : 0;
    return S_OK;
}

// After the eight groups: the input meter, the four stage lights, the output meter.
const void* const kExtras[] = {ZEPH_INPUT_METER_SLOTS,
                               ComSlot(&getStageFlag<GateStage::Attack>),
                               ComSlot(&getStageFlag<GateStage::Decay>),
                               ComSlot(&getStageFlag<GateStage::Sustain>),
                               ComSlot(&getStageFlag<GateStage::Release>),
                               ZEPH_OUTPUT_METER_SLOTS};

// The static_assert below checks at compile time that IGateParams's slots are exactly the rows
// followed by these extras.
const ParamTable kTable = ParamTableOf(gate::kRows, kExtras, kGatePresets);
static_assert(ParamViewServes<IGateParams>(gate::kRows, 0, std::size(kExtras)),
              "the gate's view is its rows and extras");

} // namespace

GateParams::GateParams() : DspEffect(kZephGate, kTable) {}

HRESULT GateParams::SetClose(float value) {
    Lock lock(*this);
    const float open = slotFloat(kRowOpen);
    float v = value;
    // The negated comparison also catches NaN, which compares false. So SetClose(NaN) stores 0,
    // just as SetClose(-1) does.
    if (!(v >= 0.0f)) v = 0.0f;
    if (v > open) v = open;
    // An unchanged value returns before markChanged, so repeating a value raises no change.
    if (slotFloat(kRowClose) == v) return S_OK;
    storeSlotFloat(kRowClose, v);
    markChanged();
    return S_OK;
}

HRESULT GateParams::SetOpen(float value) {
    Lock lock(*this);
    const float open = slotFloat(kRowOpen);
    // A loaded program may hold Close above Open; it gets Close = Open on its first move rather
    // than a threshold outside 0..1.
    const float gap = open - slotFloat(kRowClose);
    // Example: Open 0.25 and Close 1/6 give a distance of about 0.0833. SetOpen(0.5) stores Close
    // at about 0.4167, and SetOpen(0.05) is raised to 0.0833, putting Close at 0.
    const float distance = gap > 0.0f ? gap : 0.0f;
    float v = value;
    if (!(v >= distance)) v = distance;
    if (v > 1.0f) v = 1.0f;
    // When Open does not move, Close is left alone as well.
    if (open == v) return S_OK;
    storeSlotFloat(kRowClose, v - distance);
    storeSlotFloat(kRowOpen, v);
    markChanged();
    return S_OK;
}

HRESULT GateParams::SetParam(int row, int ch, float value) {
    // Both threshold rows have one channel. A nonzero channel is rejected here because the setters
    // take no channel.
    if ((row == kRowOpen || row == kRowClose) && ch != 0) return E_INVALIDARG;
    switch (row) {
    case kRowOpen:
        return SetOpen(value);
    case kRowClose:
        return SetClose(value);
    default:
        return setParamDefault(row, ch, value);
    }
}

double GateParams::ParamDisplayValue(int row, int ch) {
    // The display values rounded to 32-bit floats: the texts print from single precision.
    return static_cast<float>(EffectParams::ParamDisplayValue(row, ch));
}

HRESULT GateParams::FormatParam(int row, int ch, char* buffer) {
    if (row != kRowAttack && row != kRowDecay && row != kRowRelease)
        return formatParamDefault(row, ch, buffer);
    // These checks guard only the time rows. All other rows rely on formatParamDefault.
    if (ch != 0) return E_INVALIDARG;
    if (!buffer) return E_POINTER;
    // Release uses the Whole style, while Attack and Decay use UpTo1000.
    FormatTimeText(buffer, row == kRowRelease ? TimeText::Whole : TimeText::UpTo1000,
                   ParamDisplayValue(row, ch));
    return S_OK;
}
