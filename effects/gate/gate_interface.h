// IEffectParams of the noise gate as its page sees it: layout B, then the eight groups (slots 15
// to 54), the input meter (55 to 57), the four stage lights (58 to 61) and the output meter (62 to
// 64). Obtain it from the filter with the plug-in's paramsIid.
#pragma once

#include "ieffect_params.h"

#define ZEPH_GATE_GROUP(Name)                                                                                \
    virtual HRESULT STDMETHODCALLTYPE Get##Name(float* dest) = 0;                                            \
    virtual HRESULT STDMETHODCALLTYPE Set##Name(float value) = 0;                                            \
    virtual HRESULT STDMETHODCALLTYPE SendMidi##Name() = 0;                                                  \
    virtual HRESULT STDMETHODCALLTYPE Format##Name(char* buffer) = 0;                                        \
    virtual HRESULT STDMETHODCALLTYPE Parse##Name(const char* text) = 0;

struct IGateParams : public IEffectParamsB {
    ZEPH_GATE_GROUP(Gain)                                                          // 15
    ZEPH_GATE_GROUP(Open)                                                          // 20
    ZEPH_GATE_GROUP(Close)                                                         // 25
    ZEPH_GATE_GROUP(Attack)                                                        // 30
    ZEPH_GATE_GROUP(Decay)                                                         // 35
    ZEPH_GATE_GROUP(Sustain)                                                       // 40
    ZEPH_GATE_GROUP(Release)                                                       // 45
    ZEPH_GATE_GROUP(Volume)                                                        // 50
    virtual HRESULT STDMETHODCALLTYPE GetInputMeter(float* dest, int channel) = 0; // 55
    virtual HRESULT STDMETHODCALLTYPE GetInputPeakHold(float* dest) = 0;
    virtual HRESULT STDMETHODCALLTYPE ResetInputPeakHold() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAttackFlag(BYTE* dest) = 0; // 58
    virtual HRESULT STDMETHODCALLTYPE GetDecayFlag(BYTE* dest) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSustainFlag(BYTE* dest) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetReleaseFlag(BYTE* dest) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetOutputMeter(float* dest, int channel) = 0; // 62
    virtual HRESULT STDMETHODCALLTYPE GetOutputPeakHold(float* dest) = 0;
    virtual HRESULT STDMETHODCALLTYPE ResetOutputPeakHold() = 0;
};

#undef ZEPH_GATE_GROUP
