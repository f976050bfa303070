// The flanger's parameter object: its parameter rows over the framework's block adapter and
// row-driven program loading and MIDI. Created by the plug-in module (CreateEffectParams).
#pragma once

#include "dsp_effect.h"
#include "flanger_derive.h"
#include "flanger_dsp.h"
#include "flanger_program.h"

extern const FactoryPreset<FlangerProgram> kFlangerPresets[4];

class FlangerParams : public DspEffect<FlangerProgram, FlangerSettings, FlangerDsp>, public FlangerRows {
public:
    FlangerParams();
};
