// IEffectParams of the equaliser as its pages see it: layout A, then the five groups (slots 24 to
// 50; the plot handles inside the groups of BandGain and BandFrequency, before Format and Parse),
// then the frequency plot's two operations (51, 52). Bands 0 Bass, 1 Mid 1, 2 Mid 2, 3 Treble; Q
// 0 Mid 1, 1 Mid 2; the index is the last argument. Obtain it from the filter with the plug-in's
// paramsIid.
#pragma once

#include "ieffect_params.h"

struct BiquadSection;

struct IEqParams : public IEffectParamsA {
    virtual HRESULT STDMETHODCALLTYPE GetGain(float* dest) = 0; // 24
    virtual HRESULT STDMETHODCALLTYPE SetGain(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiGain() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatGain(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseGain(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBandOn(BYTE* dest, int band) = 0; // 29
    virtual HRESULT STDMETHODCALLTYPE SetBandOn(BYTE on, int band) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiBandOn(int band) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBandGain(float* dest, int band) = 0; // 32
    virtual HRESULT STDMETHODCALLTYPE SetBandGain(float value, int band) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiBandGain(int band) = 0;
    // Plot positions 0..1: y = 0.5 + (master dB + band dB) / 80; x = log10(f / 20) / 3. The setters
    // go through the band's setter (clamped) and send no MIDI.
    virtual HRESULT STDMETHODCALLTYPE GetBandGainHandle(float* y, int band) = 0; // 35
    virtual HRESULT STDMETHODCALLTYPE SetBandGainHandle(float y, int band) = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatBandGain(char* buffer, int band) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseBandGain(const char* text, int band) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBandFrequency(float* dest, int band) = 0; // 39
    virtual HRESULT STDMETHODCALLTYPE SetBandFrequency(float value, int band) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiBandFrequency(int band) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBandFrequencyHandle(float* x, int band) = 0; // 42
    virtual HRESULT STDMETHODCALLTYPE SetBandFrequencyHandle(float x, int band) = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatBandFrequency(char* buffer, int band) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseBandFrequency(const char* text, int band) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBandQ(float* dest, int q) = 0; // 46
    virtual HRESULT STDMETHODCALLTYPE SetBandQ(float value, int q) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiBandQ(int q) = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatBandQ(char* buffer, int q) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseBandQ(const char* text, int q) = 0;
    // The frequency plot: the current program's cascade (1 to 4 sections), designed anew by
    // GetSectionCount; the four records stay at their addresses while the filter exists.
    virtual HRESULT STDMETHODCALLTYPE GetSectionCount(int* count) = 0; // 51
    virtual HRESULT STDMETHODCALLTYPE GetSectionCoefficients(const BiquadSection** dest, int section) = 0;
};
