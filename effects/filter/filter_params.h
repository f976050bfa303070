// The filter's parameter object: its parameter rows, the frequency's and Q's texts (capped and
// bounded by the mode and the connected input's rate, computed when asked), the frequency plot's
// handles and sections, over the framework's block adapter and row-driven program loading.
// Created by the plug-in module (CreateEffectParams).
#pragma once

#include "biquad.h"
#include "dsp_effect.h"
#include "filter_derive.h"
#include "filter_dsp.h"
#include "filter_program.h"

extern const FactoryPreset<FilterProgram> kFilterPresets[7];

class FilterParams : public DspEffect<FilterProgram, FilterSettings, FilterDsp>, public FilterRows {
public:
    FilterParams();

    HRESULT FormatParam(int row, int ch, char* buffer) override;
    HRESULT ParseParam(int row, int ch, const char* text) override;
    double ParamDisplayValue(int row, int ch) override;

    // Plot handles (any thread; each setter goes through the parameter's setter).
    HRESULT GetGainHandle(float* y);
    HRESULT SetGainHandle(float y);
    HRESULT GetMixHandle(float* y);
    HRESULT SetMixHandle(float y);
    HRESULT GetFrequencyHandle(float* x);
    HRESULT SetFrequencyHandle(float x);
    HRESULT GetQHandle(float* y);
    HRESULT SetQHandle(float y);
    HRESULT GetEdgeHandle(float* x, bool upper);
    HRESULT SetEdgeHandle(float x);

    // The plot's copy of the static design (user-interface thread): designed from a copy of the
    // current slot taken under the lock; the streaming thread's changed flag is left alone.
    HRESULT GetSectionCount(int* count);
    HRESULT GetSectionCoefficients(const BiquadSection** dest, int index);
    HRESULT GetMinQ(float* dest);
    HRESULT GetDryGain(float* dest);

private:
    // The connected input's rate, 0 while no input format is known (nothing capped).
    double knownRate() const;
    // Under the lock: the current slot's words and the values shown from them.
    FilterProgram slotProgram();
    double frequencyHz(const FilterProgram& p) const;
    double qValue(const FilterProgram& p) const;

    BiquadSection m_plotSections[2] = {{1, 0, 0, 0, 0}, {1, 0, 0, 0, 0}};
    float m_plotDryGain = 0.0f;
};
