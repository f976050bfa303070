// The effect's own meter accessors of interface layout B as COM functions (the interface pointer
// first). An effect lists them in its ParamTable extras after its last group, with its indicator
// operations between the input and the output three:
//   const void* const kExtras[] = {ZEPH_INPUT_METER_SLOTS, the indicators, ZEPH_OUTPUT_METER_SLOTS};
// Its interface view lists them in the same order: ZEPH_VIEW_INPUT_METER(METHOD), the indicators,
// ZEPH_VIEW_OUTPUT_METER(METHOD) (param_view.h).
// None takes the parameter lock. A level read marks its side as read (which only the
// since-the-last-read form heeds). E_POINTER for a null destination, E_INVALIDARG for a channel
// other than 0 and 1; S_OK otherwise.
#pragma once

#include "effect_params.h"

struct OwnMeterOps {
    static HRESULT STDMETHODCALLTYPE GetInputMeter(void* face, float* dest, int channel) {
        return EffectParams::FromInterface(face)->GetOwnMeter(EffectParams::MeterSide::Input, dest, channel);
    }
    static HRESULT STDMETHODCALLTYPE GetInputPeakHold(void* face, float* dest) {
        return EffectParams::FromInterface(face)->GetOwnPeakHold(EffectParams::MeterSide::Input, dest);
    }
    static HRESULT STDMETHODCALLTYPE ResetInputPeakHold(void* face) {
        return EffectParams::FromInterface(face)->ResetOwnPeakHold(EffectParams::MeterSide::Input);
    }
    static HRESULT STDMETHODCALLTYPE GetOutputMeter(void* face, float* dest, int channel) {
        return EffectParams::FromInterface(face)->GetOwnMeter(EffectParams::MeterSide::Output, dest, channel);
    }
    static HRESULT STDMETHODCALLTYPE GetOutputPeakHold(void* face, float* dest) {
        return EffectParams::FromInterface(face)->GetOwnPeakHold(EffectParams::MeterSide::Output, dest);
    }
    static HRESULT STDMETHODCALLTYPE ResetOutputPeakHold(void* face) {
        return EffectParams::FromInterface(face)->ResetOwnPeakHold(EffectParams::MeterSide::Output);
    }
};

// The input's three operations and the output's three as table slots (ComSlot, param_table.h).
#define ZEPH_INPUT_METER_SLOTS                                                                               \
    ComSlot(&OwnMeterOps::GetInputMeter), ComSlot(&OwnMeterOps::GetInputPeakHold),                           \
        ComSlot(&OwnMeterOps::ResetInputPeakHold)
#define ZEPH_OUTPUT_METER_SLOTS                                                                              \
    ComSlot(&OwnMeterOps::GetOutputMeter), ComSlot(&OwnMeterOps::GetOutputPeakHold),                         \
        ComSlot(&OwnMeterOps::ResetOutputPeakHold)
