// The equaliser's parameter object: its parameter rows, the band frequencies' texts (each band's
// own mapping, capped by the connected input's rate, computed when asked), the frequency plot's
// handles and sections, over the framework's block adapter and row-driven program loading.
// Created by the plug-in module (CreateEffectParams).
#pragma once

#include "biquad.h"
#include "dsp_effect.h"
#include "paramEq_derive.h"
#include "paramEq_dsp.h"
#include "paramEq_program.h"

extern const FactoryPreset<EqProgram> kEqPresets[5];

class EqParams : public DspEffect<EqProgram, EqSettings, EqDsp>, public EqRows {
public:
    EqParams();

    HRESULT FormatParam(int row, int ch, char* buffer) override;
    HRESULT ParseParam(int row, int ch, const char* text) override;
    double ParamDisplayValue(int row, int ch) override;

    // Plot handles (any thread). E_INVALIDARG for a band outside 0..3, E_POINTER for a null
    // destination; the setters go through the band's setter and send no MIDI.
    HRESULT GetBandGainHandle(float* y, int band);
    HRESULT SetBandGainHandle(float y, int band);
    HRESULT GetBandFrequencyHandle(float* x, int band);
    HRESULT SetBandFrequencyHandle(float x, int band);

    // The plot's copy of the cascade (user-interface thread): designed from a copy of the current
    // slot taken under the lock at the input's rate (44100 without a format); the streaming
    // thread's changed flag and sections are left alone.
    HRESULT GetSectionCount(int* count);
    // E_INVALIDARG outside 0..3; the address is valid whether or not the section is in use.
    HRESULT GetSectionCoefficients(const BiquadSection** dest, int section);

private:
    // The connected input's rate, 0 while no input format is known (nothing capped).
    double knownRate() const;
    EqProgram slotProgram();

    BiquadSection m_plotSections[eq::kBandCount] = {
        {1, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {1, 0, 0, 0, 0}};
};
