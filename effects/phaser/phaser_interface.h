// IEffectParams of the phaser as its page sees it: layout A, then the phaser's groups (slots 24
// to 72) in program order. Obtain it from the filter with the plug-in's paramsIid.
#pragma once

#include "ieffect_params.h"

struct IPhaserParams : public IEffectParamsA {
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
    virtual HRESULT STDMETHODCALLTYPE GetFrequency(float* dest) = 0; // 34
    virtual HRESULT STDMETHODCALLTYPE SetFrequency(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiFrequency() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatFrequency(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseFrequency(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNotch(float* dest) = 0; // 39
    virtual HRESULT STDMETHODCALLTYPE SetNotch(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiNotch() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatNotch(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseNotch(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetStages(int* dest) = 0; // 44
    virtual HRESULT STDMETHODCALLTYPE SetStages(int index) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiStages() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSpeed(float* dest) = 0; // 47
    virtual HRESULT STDMETHODCALLTYPE SetSpeed(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiSpeed() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatSpeed(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseSpeed(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFreqInt(float* dest) = 0; // 52
    virtual HRESULT STDMETHODCALLTYPE SetFreqInt(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiFreqInt() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatFreqInt(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseFreqInt(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNotchInt(float* dest) = 0; // 57
    virtual HRESULT STDMETHODCALLTYPE SetNotchInt(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiNotchInt() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatNotchInt(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseNotchInt(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPhase(float* dest) = 0; // 62
    virtual HRESULT STDMETHODCALLTYPE SetPhase(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiPhase() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatPhase(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParsePhase(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetOutput(BYTE* dest) = 0; // 67
    virtual HRESULT STDMETHODCALLTYPE SetOutput(BYTE stereo) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiOutput() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetShape(int* dest) = 0; // 70
    virtual HRESULT STDMETHODCALLTYPE SetShape(int index) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiShape() = 0;
};
