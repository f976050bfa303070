// IEffectParams of the vocoder as its pages see it: layout C, then the vocoder's groups (slots 21
// to 50). No MIDI sends. Obtain it from the filter with the plug-in's paramsIid.
#pragma once

#include "ieffect_params.h"

#define ZEPH_VOCODER_GROUP(Name)                                                                             \
    virtual HRESULT STDMETHODCALLTYPE Get##Name(float* dest) = 0;                                            \
    virtual HRESULT STDMETHODCALLTYPE Set##Name(float value) = 0;                                            \
    virtual HRESULT STDMETHODCALLTYPE Format##Name(char* buffer) = 0;                                        \
    virtual HRESULT STDMETHODCALLTYPE Parse##Name(const char* text) = 0;

struct IVocoderParams : public IEffectParamsC {
    ZEPH_VOCODER_GROUP(Gain)             // 21
    ZEPH_VOCODER_GROUP(DryLevel)         // 25
    ZEPH_VOCODER_GROUP(CarrierLevel)     // 29
    ZEPH_VOCODER_GROUP(VocodedLevel)     // 33
    ZEPH_VOCODER_GROUP(UnvoicedLevel)    // 37
    ZEPH_VOCODER_GROUP(CarrierFrequency) // 41
    // 0 saw, 1 triangle, 2 trapezoid ("Rect").
    virtual HRESULT STDMETHODCALLTYPE GetCarrierShape(int* dest) = 0; // 45
    virtual HRESULT STDMETHODCALLTYPE SetCarrierShape(int shape) = 0;
    // Band 0..10 (E_INVALIDARG outside).
    virtual HRESULT STDMETHODCALLTYPE GetBandLevel(float* dest, int band) = 0; // 47
    virtual HRESULT STDMETHODCALLTYPE SetBandLevel(float value, int band) = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatBandLevel(char* buffer, int band) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseBandLevel(const char* text, int band) = 0;
};

#undef ZEPH_VOCODER_GROUP
