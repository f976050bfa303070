// The noise gate's parameter object: its eight rows over the framework's block adapter and
// row-driven program loading, the thresholds' own setters (Close never above Open, Open moving
// Close with it), the time texts, and the stage lights beside the framework's own meters.
// Created by the plug-in module (CreateEffectParams).
#pragma once

#include "dsp_effect.h"
#include "gate_derive.h"
#include "gate_dsp.h"
#include "gate_program.h"

extern const FactoryPreset<GateProgram> kGatePresets[3];

class GateParams : public DspEffect<GateProgram, GateSettings, GateDsp>, public GateRows {
public:
    GateParams();

    // Rows whose behaviour is the gate's own.
    HRESULT SetParam(int row, int ch, float value) override;
    HRESULT FormatParam(int row, int ch, char* buffer) override;
    double ParamDisplayValue(int row, int ch) override;

    // Any thread; each takes the lock and reads the other threshold under it.
    // Close: NaN and below 0 become 0, above Open becomes Open.
    HRESULT SetClose(float value);
    // Open keeps the distance Open - Close (never below 0) and moves Close with it: NaN and values
    // below the distance become the distance, above 1 becomes 1.
    HRESULT SetOpen(float value);

    // Whether `stage` (attack .. release) ran since the page's last look; marks the lights as
    // read. Any thread, no lock.
    bool StageLit(GateStage stage) { return mutableDsp().lights().read(stage); }
    // The detector and envelope, for tests and benchmarks between blocks.
    const GateDsp& gateDsp() const { return dsp(); }
};
