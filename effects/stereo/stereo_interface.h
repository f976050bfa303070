// IEffectParams of the stereo processor as its page sees it: layout A, then the five groups
// (slots 24 to 48). Obtain it from the filter with the plug-in's paramsIid.
#pragma once

#include "ieffect_params.h"

struct IStereoParams : public IEffectParamsA {
    virtual HRESULT STDMETHODCALLTYPE GetGain(float* dest) = 0; // 24
    virtual HRESULT STDMETHODCALLTYPE SetGain(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiGain() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatGain(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseGain(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMix(float* dest) = 0; // 29
    virtual HRESULT STDMETHODCALLTYPE SetMix(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiMix() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatMix(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseMix(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPhase(float* dest) = 0; // 34
    virtual HRESULT STDMETHODCALLTYPE SetPhase(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiPhase() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatPhase(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParsePhase(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSpatial(float* dest) = 0; // 39
    virtual HRESULT STDMETHODCALLTYPE SetSpatial(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiSpatial() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatSpatial(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseSpatial(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLowFreq(float* dest) = 0; // 44
    virtual HRESULT STDMETHODCALLTYPE SetLowFreq(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiLowFreq() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatLowFreq(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseLowFreq(const char* text) = 0;
};
