// IEffectParams of the chorus as its page sees it: layout A, then the chorus's groups (slots 24
// to 59). Obtain it from the filter with the plug-in's paramsIid.
#pragma once

#include "ieffect_params.h"

struct IChorusParams : public IEffectParamsA {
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
    virtual HRESULT STDMETHODCALLTYPE GetDepth(float* dest) = 0; // 39
    virtual HRESULT STDMETHODCALLTYPE SetDepth(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiDepth() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatDepth(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseDepth(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDelay(float* dest) = 0; // 44
    virtual HRESULT STDMETHODCALLTYPE SetDelay(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiDelay() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatDelay(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseDelay(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetWidth(float* dest) = 0; // 49
    virtual HRESULT STDMETHODCALLTYPE SetWidth(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiWidth() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatWidth(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseWidth(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVoices(int* dest) = 0; // 54
    virtual HRESULT STDMETHODCALLTYPE SetVoices(int voices) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiVoices() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetOutput(BYTE* dest) = 0; // 57
    virtual HRESULT STDMETHODCALLTYPE SetOutput(BYTE stereo) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiOutput() = 0;
};
