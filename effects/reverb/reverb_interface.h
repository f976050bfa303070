// IEffectParams of the reverb as its page sees it: layout A, then the reverb's groups (slots 24
// to 59). Obtain it from the filter with the plug-in's paramsIid.
#pragma once

#include "ieffect_params.h"

struct IReverbParams : public IEffectParamsA {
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
    // Room type 0..5: "Plate", "Room 1", "Room 2", "Club", "Hall 1", "Hall 2".
    virtual HRESULT STDMETHODCALLTYPE GetType(int* dest) = 0; // 34
    virtual HRESULT STDMETHODCALLTYPE SetType(int type) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiType() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTime(float* dest) = 0; // 37
    virtual HRESULT STDMETHODCALLTYPE SetTime(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiTime() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatTime(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseTime(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDiffusion(float* dest) = 0; // 42
    virtual HRESULT STDMETHODCALLTYPE SetDiffusion(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiDiffusion() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatDiffusion(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseDiffusion(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetColor(float* dest) = 0; // 47
    virtual HRESULT STDMETHODCALLTYPE SetColor(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiColor() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatColor(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseColor(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDamp(float* dest) = 0; // 52
    virtual HRESULT STDMETHODCALLTYPE SetDamp(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiDamp() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatDamp(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseDamp(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetOutput(BYTE* dest) = 0; // 57
    virtual HRESULT STDMETHODCALLTYPE SetOutput(BYTE stereo) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiOutput() = 0;
};
