// IEffectParams of the filter as its pages see it: layout A, then the filter's groups in program
// order (slots 24 to 98, the plot handles inside the groups of Gain, Mix, Frequency and Q), then
// the frequency plot's operations (slots 99 to 102). Obtain it from the filter with the plug-in's
// paramsIid.
#pragma once

#include "ieffect_params.h"

struct BiquadSection;

struct IFilterParams : public IEffectParamsA {
    virtual HRESULT STDMETHODCALLTYPE GetGain(float* dest) = 0; // 24
    virtual HRESULT STDMETHODCALLTYPE SetGain(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiGain() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatGain(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseGain(const char* text) = 0;
    // Plot positions 0..1 (x: log10(f / 20) / 3; y: (dB + 60) / 80).
    virtual HRESULT STDMETHODCALLTYPE GetGainHandle(float* y) = 0; // 29
    virtual HRESULT STDMETHODCALLTYPE SetGainHandle(float y) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMix(float* dest) = 0; // 31
    virtual HRESULT STDMETHODCALLTYPE SetMix(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiMix() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatMix(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseMix(const char* text) = 0;
    // The dry path's level.
    virtual HRESULT STDMETHODCALLTYPE GetMixHandle(float* y) = 0; // 36
    virtual HRESULT STDMETHODCALLTYPE SetMixHandle(float y) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFrequency(float* dest) = 0; // 38
    virtual HRESULT STDMETHODCALLTYPE SetFrequency(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiFrequency() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatFrequency(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseFrequency(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFrequencyHandle(float* x) = 0; // 43
    virtual HRESULT STDMETHODCALLTYPE SetFrequencyHandle(float x) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetQ(float* dest) = 0; // 45
    virtual HRESULT STDMETHODCALLTYPE SetQ(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiQ() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatQ(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseQ(const char* text) = 0;
    // The resonance peak's level; the band edges' positions (the edges not limited to 0..1).
    virtual HRESULT STDMETHODCALLTYPE GetQHandle(float* y) = 0; // 50
    virtual HRESULT STDMETHODCALLTYPE SetQHandle(float y) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLowerEdgeHandle(float* x) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetLowerEdgeHandle(float x) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetUpperEdgeHandle(float* x) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetUpperEdgeHandle(float x) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMode(int* dest) = 0; // 56
    virtual HRESULT STDMETHODCALLTYPE SetMode(int mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiMode() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPoles(int* dest) = 0; // 59
    virtual HRESULT STDMETHODCALLTYPE SetPoles(int poles) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiPoles() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLfoFrequency(float* dest) = 0; // 62
    virtual HRESULT STDMETHODCALLTYPE SetLfoFrequency(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiLfoFrequency() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatLfoFrequency(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseLfoFrequency(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLfoAmount(float* dest) = 0; // 67
    virtual HRESULT STDMETHODCALLTYPE SetLfoAmount(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiLfoAmount() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatLfoAmount(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseLfoAmount(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLfoPhase(float* dest) = 0; // 72
    virtual HRESULT STDMETHODCALLTYPE SetLfoPhase(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiLfoPhase() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatLfoPhase(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseLfoPhase(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLfoDest(int* dest) = 0; // 77
    virtual HRESULT STDMETHODCALLTYPE SetLfoDest(int value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiLfoDest() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLfoShape(int* dest) = 0; // 80
    virtual HRESULT STDMETHODCALLTYPE SetLfoShape(int value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiLfoShape() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetOutput(BYTE* dest) = 0; // 83
    virtual HRESULT STDMETHODCALLTYPE SetOutput(BYTE stereo) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiOutput() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTrackSlope(float* dest) = 0; // 86
    virtual HRESULT STDMETHODCALLTYPE SetTrackSlope(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiTrackSlope() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatTrackSlope(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseTrackSlope(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTrackAmount(float* dest) = 0; // 91
    virtual HRESULT STDMETHODCALLTYPE SetTrackAmount(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiTrackAmount() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatTrackAmount(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseTrackAmount(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTrackDest(int* dest) = 0; // 96
    virtual HRESULT STDMETHODCALLTYPE SetTrackDest(int value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiTrackDest() = 0;
    // The frequency plot: the static design of the current program (1 or 2 sections), designed
    // anew by GetSectionCount; the records stay at their addresses while the filter exists.
    virtual HRESULT STDMETHODCALLTYPE GetSectionCount(int* count) = 0; // 99
    virtual HRESULT STDMETHODCALLTYPE GetSectionCoefficients(const BiquadSection** dest, int index) = 0;
    // The lowest normalised Q the band bound allows (0 in LP, HP or with no input format).
    virtual HRESULT STDMETHODCALLTYPE GetMinQ(float* dest) = 0;
    // The dry path's linear gain as last designed by GetSectionCount.
    virtual HRESULT STDMETHODCALLTYPE GetDryGain(float* dest) = 0; // 102
};
