// The compressor's parameter object: its seven rows over the framework's block adapter and
// row-driven program loading, the threshold depth limited by the Gain (computed when asked), the
// four handles of the dynamics plot and the gain-reduction indicator between the own meters.
// Created by the plug-in module (CreateEffectParams).
#pragma once

#include "compressor_derive.h"
#include "compressor_dsp.h"
#include "compressor_program.h"
#include "dsp_effect.h"

extern const FactoryPreset<CompressorProgram> kCompressorPresets[7];

class CompressorParams : public DspEffect<CompressorProgram, CompressorSettings, CompressorDsp>,
                         public CompressorRows {
public:
    CompressorParams();

    double ParamDisplayValue(int row, int ch) override;

    // Handles of the dynamics plot: x = input level, 0 = -80 dB, 1 = 0 dB; y = output level,
    // 0 = -100 dB, 1 = 0 dB. Any thread; each setter goes through its parameter's setter and sends
    // no MIDI.
    HRESULT GetThresholdHandle(float* x);
    HRESULT SetThresholdHandle(float x);
    HRESULT GetGainHandle(float* y);
    HRESULT SetGainHandle(float y);
    HRESULT GetRatioHandle(float* y);
    HRESULT SetRatioHandle(float y);
    HRESULT GetVolumeHandle(float* y);
    HRESULT SetVolumeHandle(float y);

    // The smallest smoothed gain of the last block, linear (1.0 = none). No lock, marks nothing.
    HRESULT GetGainReduction(float* dest);

    // The static values of the current slot (under the lock): G, T, R, S, V and the curve.
    struct Static {
        double gainDb, depthDb, ratio, slope, volumeDb, makeupDb;
    };
    Static staticValues();
};
