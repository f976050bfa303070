// IEffectParams of the flanger as its page sees it: layout A, then the flanger's groups (slots 24
// to 62). Obtain it from the filter with the plug-in's paramsIid.
#pragma once

#include "ieffect_params.h"

struct IFlangerParams : public IEffectParamsA {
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
    virtual HRESULT STDMETHODCALLTYPE GetSpeed(float* dest) = 0; // 34
    virtual HRESULT STDMETHODCALLTYPE SetSpeed(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiSpeed() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatSpeed(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseSpeed(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDelay(float* dest) = 0; // 39
    virtual HRESULT STDMETHODCALLTYPE SetDelay(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiDelay() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatDelay(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseDelay(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFeedback(float* dest) = 0; // 44
    virtual HRESULT STDMETHODCALLTYPE SetFeedback(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiFeedback() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatFeedback(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseFeedback(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPhase(float* dest) = 0; // 49
    virtual HRESULT STDMETHODCALLTYPE SetPhase(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiPhase() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatPhase(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParsePhase(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetOutput(BYTE* dest) = 0; // 54
    virtual HRESULT STDMETHODCALLTYPE SetOutput(BYTE stereo) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiOutput() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFxPhase(BYTE* dest) = 0; // 57
    virtual HRESULT STDMETHODCALLTYPE SetFxPhase(BYTE invert) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiFxPhase() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLfoShape(int* dest) = 0; // 60
    virtual HRESULT STDMETHODCALLTYPE SetLfoShape(int shape) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiLfoShape() = 0;
};
