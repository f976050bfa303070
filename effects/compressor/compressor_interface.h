// IEffectParams of the compressor as its pages see it: layout B, then the seven groups (slots 15
// to 57, the plot handles inside the groups of Gain, Threshold, Ratio and Volume) and the own
// meter accessors (slots 58 to 64). Obtain it from the filter with the plug-in's paramsIid.
#pragma once

#include "ieffect_params.h"

#define ZEPH_COMPRESSOR_GROUP(Name)                                                                          \
    virtual HRESULT STDMETHODCALLTYPE Get##Name(float* dest) = 0;                                            \
    virtual HRESULT STDMETHODCALLTYPE Set##Name(float value) = 0;                                            \
    virtual HRESULT STDMETHODCALLTYPE SendMidi##Name() = 0;                                                  \
    virtual HRESULT STDMETHODCALLTYPE Format##Name(char* buffer) = 0;                                        \
    virtual HRESULT STDMETHODCALLTYPE Parse##Name(const char* text) = 0;
#define ZEPH_COMPRESSOR_HANDLE(Name)                                                                         \
    virtual HRESULT STDMETHODCALLTYPE Get##Name##Handle(float* dest) = 0;                                    \
    virtual HRESULT STDMETHODCALLTYPE Set##Name##Handle(float position) = 0;

struct ICompressorParams : public IEffectParamsB {
    ZEPH_COMPRESSOR_GROUP(Gain) // 15
    ZEPH_COMPRESSOR_HANDLE(Gain)
    ZEPH_COMPRESSOR_GROUP(Threshold) // 22
    ZEPH_COMPRESSOR_HANDLE(Threshold)
    ZEPH_COMPRESSOR_GROUP(Ratio) // 29
    ZEPH_COMPRESSOR_HANDLE(Ratio)
    ZEPH_COMPRESSOR_GROUP(Softness) // 36
    ZEPH_COMPRESSOR_GROUP(Attack)   // 41
    ZEPH_COMPRESSOR_GROUP(Release)  // 46
    ZEPH_COMPRESSOR_GROUP(Volume)   // 51
    ZEPH_COMPRESSOR_HANDLE(Volume)
    virtual HRESULT STDMETHODCALLTYPE GetInputMeter(float* dest, int channel) = 0; // 58
    virtual HRESULT STDMETHODCALLTYPE GetInputPeakHold(float* dest) = 0;
    virtual HRESULT STDMETHODCALLTYPE ResetInputPeakHold() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetGainReduction(float* dest) = 0; // 61
    virtual HRESULT STDMETHODCALLTYPE GetOutputMeter(float* dest, int channel) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetOutputPeakHold(float* dest) = 0;
    virtual HRESULT STDMETHODCALLTYPE ResetOutputPeakHold() = 0; // 64
};

#undef ZEPH_COMPRESSOR_GROUP
#undef ZEPH_COMPRESSOR_HANDLE
