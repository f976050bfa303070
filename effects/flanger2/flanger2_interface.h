// IEffectParams of the second flanger as its page sees it: layout C (no MIDI), then the groups
// (slots 21 to 58). Obtain it from the filter with the plug-in's paramsIid.
#pragma once

#include "ieffect_params.h"

struct IAmbrotFlangerParams : public IEffectParamsC {
    virtual HRESULT STDMETHODCALLTYPE GetGain(float* dest) = 0; // 21
    virtual HRESULT STDMETHODCALLTYPE SetGain(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatGain(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseGain(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMix(float* dest) = 0; // 25
    virtual HRESULT STDMETHODCALLTYPE SetMix(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatMix(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseMix(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSpeed(float* dest) = 0; // 29
    virtual HRESULT STDMETHODCALLTYPE SetSpeed(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatSpeed(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseSpeed(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDelay(float* dest) = 0; // 33
    virtual HRESULT STDMETHODCALLTYPE SetDelay(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatDelay(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseDelay(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFeedback(float* dest) = 0; // 37
    virtual HRESULT STDMETHODCALLTYPE SetFeedback(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatFeedback(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseFeedback(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLowPass(float* dest) = 0; // 41
    virtual HRESULT STDMETHODCALLTYPE SetLowPass(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatLowPass(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseLowPass(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDistortion(float* dest) = 0; // 45
    virtual HRESULT STDMETHODCALLTYPE SetDistortion(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatDistortion(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseDistortion(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPhase(float* dest) = 0; // 49
    virtual HRESULT STDMETHODCALLTYPE SetPhase(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatPhase(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParsePhase(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetOutput(BYTE* dest) = 0; // 53
    virtual HRESULT STDMETHODCALLTYPE SetOutput(BYTE stereo) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFxPhase(BYTE* dest) = 0; // 55
    virtual HRESULT STDMETHODCALLTYPE SetFxPhase(BYTE invert) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLfoShape(int* dest) = 0; // 57
    virtual HRESULT STDMETHODCALLTYPE SetLfoShape(int shape) = 0;
};
