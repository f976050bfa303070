// IEffectParams of the delay as its pages see it: layout A, then the delay's groups (slots 24 to
// 80) and GetDivisionValue (slot 81). Obtain it from the filter with the plug-in's paramsIid.
#pragma once

#include "ieffect_params.h"

struct IDelayParams : public IEffectParamsA {
    // Gain, Mix, Delay (ch 0 left, 1 right).
    virtual HRESULT STDMETHODCALLTYPE GetGain(float* dest, int ch) = 0; // 24
    virtual HRESULT STDMETHODCALLTYPE SetGain(float value, int ch) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiGain(int ch) = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatGain(char* buffer, int ch) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseGain(const char* text, int ch) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMix(float* dest, int ch) = 0; // 29
    virtual HRESULT STDMETHODCALLTYPE SetMix(float value, int ch) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiMix(int ch) = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatMix(char* buffer, int ch) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseMix(const char* text, int ch) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDelay(float* dest, int ch) = 0; // 34
    virtual HRESULT STDMETHODCALLTYPE SetDelay(float value, int ch) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiDelay(int ch) = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatDelay(char* buffer, int ch) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseDelay(const char* text, int ch) = 0;
    // Tempo in beats per minute (20..300), not normalised.
    virtual HRESULT STDMETHODCALLTYPE GetTempo(float* dest) = 0; // 39
    virtual HRESULT STDMETHODCALLTYPE SetTempo(float bpm) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiTempo() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatTempo(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseTempo(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFitMode(BYTE* dest, int ch) = 0; // 44
    virtual HRESULT STDMETHODCALLTYPE SetFitMode(BYTE on, int ch) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiFitMode(int ch) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFitDelay(float* dest, int ch) = 0; // 47
    virtual HRESULT STDMETHODCALLTYPE SetFitDelay(float value, int ch) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiFitDelay(int ch) = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatFitDelay(char* buffer, int ch) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseFitDelay(const char* text, int ch) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDivision(float* dest, int ch) = 0; // 52
    virtual HRESULT STDMETHODCALLTYPE SetDivision(float value, int ch) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiDivision(int ch) = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatDivision(char* buffer, int ch) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseDivision(const char* text, int ch) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFeedback(float* dest, int ch) = 0; // 57
    virtual HRESULT STDMETHODCALLTYPE SetFeedback(float value, int ch) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiFeedback(int ch) = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatFeedback(char* buffer, int ch) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseFeedback(const char* text, int ch) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetHighpass(float* dest) = 0; // 62
    virtual HRESULT STDMETHODCALLTYPE SetHighpass(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiHighpass() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatHighpass(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseHighpass(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLowpass(float* dest) = 0; // 67
    virtual HRESULT STDMETHODCALLTYPE SetLowpass(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiLowpass() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatLowpass(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseLowpass(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetOutput(BYTE* dest) = 0; // 72
    virtual HRESULT STDMETHODCALLTYPE SetOutput(BYTE stereo) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiOutput() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetHpMode(int* dest) = 0; // 75
    virtual HRESULT STDMETHODCALLTYPE SetHpMode(int mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiHpMode() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLpMode(int* dest) = 0; // 78
    virtual HRESULT STDMETHODCALLTYPE SetLpMode(int mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiLpMode() = 0;
    // The note division 3..16 of a channel.
    virtual HRESULT STDMETHODCALLTYPE GetDivisionValue(int* dest, int ch) = 0; // 81
};
