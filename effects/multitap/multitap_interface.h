// IEffectParams of the multi-tap delay as its page sees it: layout A, then the multi-tap's
// groups (slots 24 to 83), GetGridSteps (84) and RemoveTap (85). Obtain it from the filter with the
// plug-in's paramsIid. Gain and Mix take the channel (0 left, 1 right), the tap groups and
// RemoveTap the tap (0..7) as their last argument.
#pragma once

#include "ieffect_params.h"

struct IMultiTapParams : public IEffectParamsA {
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
    virtual HRESULT STDMETHODCALLTYPE GetTaps(int* dest) = 0; // 34
    virtual HRESULT STDMETHODCALLTYPE SetTaps(int index) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiTaps() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTapTime(float* dest, int tap) = 0; // 37
    virtual HRESULT STDMETHODCALLTYPE SetTapTime(float value, int tap) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiTapTime(int tap) = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatTapTime(char* buffer, int tap) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseTapTime(const char* text, int tap) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTapLevel(float* dest, int tap) = 0; // 42
    virtual HRESULT STDMETHODCALLTYPE SetTapLevel(float value, int tap) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiTapLevel(int tap) = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatTapLevel(char* buffer, int tap) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseTapLevel(const char* text, int tap) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTapPan(float* dest, int tap) = 0; // 47
    virtual HRESULT STDMETHODCALLTYPE SetTapPan(float value, int tap) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiTapPan(int tap) = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatTapPan(char* buffer, int tap) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseTapPan(const char* text, int tap) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTempo(float* dest) = 0; // 52
    virtual HRESULT STDMETHODCALLTYPE SetTempo(float bpm) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiTempo() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatTempo(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseTempo(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFitMode(BYTE* dest) = 0; // 57
    virtual HRESULT STDMETHODCALLTYPE SetFitMode(BYTE on) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiFitMode() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetGrid(float* dest) = 0; // 60
    virtual HRESULT STDMETHODCALLTYPE SetGrid(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiGrid() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatGrid(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseGrid(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetHighpass(float* dest) = 0; // 65
    virtual HRESULT STDMETHODCALLTYPE SetHighpass(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiHighpass() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatHighpass(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseHighpass(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLowpass(float* dest) = 0; // 70
    virtual HRESULT STDMETHODCALLTYPE SetLowpass(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiLowpass() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatLowpass(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseLowpass(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetOutput(BYTE* dest) = 0; // 75
    virtual HRESULT STDMETHODCALLTYPE SetOutput(BYTE on) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiOutput() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetHpMode(int* dest) = 0; // 78
    virtual HRESULT STDMETHODCALLTYPE SetHpMode(int mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiHpMode() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLpMode(int* dest) = 0; // 81
    virtual HRESULT STDMETHODCALLTYPE SetLpMode(int mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiLpMode() = 0;
    // The grid: 3..16 divisions of a whole note.
    virtual HRESULT STDMETHODCALLTYPE GetGridSteps(int* dest) = 0; // 84
    // Removes an active tap; the later taps move down one place.
    virtual HRESULT STDMETHODCALLTYPE RemoveTap(int tap) = 0; // 85
};
