// The second flanger's parameter object: its parameter rows over the framework's block adapter and
// row-driven program loading (interface layout C, no MIDI), with the LowPass display limited by
// the connected input's rate. Created by the plug-in module (CreateEffectParams).
#pragma once

#include "dsp_effect.h"
#include "flanger2_derive.h"
#include "flanger2_dsp.h"
#include "flanger2_program.h"

extern const FactoryPreset<AmbrotFlangerProgram> kAmbrotFlangerPresets[1];

class AmbrotFlangerParams : public DspEffect<AmbrotFlangerProgram, AmbrotFlangerSettings, AmbrotFlangerDsp>,
                            public AmbrotFlangerRows {
public:
    AmbrotFlangerParams();
    double ParamDisplayValue(int row, int ch) override;

protected:
    // Bytes 2 and 3 of the switch word, which no row covers, load as 0.
    void adjustLoadedProgram(void* record) override;
};
