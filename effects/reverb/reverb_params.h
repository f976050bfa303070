// The reverb's parameter object: its rows over the framework's block adapter and row-driven
// program loading; every group behaves as its row says. Created by the plug-in module
// (CreateEffectParams).
#pragma once

#include "dsp_effect.h"
#include "reverb_derive.h"
#include "reverb_dsp.h"
#include "reverb_program.h"

extern const FactoryPreset<ReverbProgram> kReverbPresets[7];

class ReverbParams : public DspEffect<ReverbProgram, ReverbSettings, ReverbDsp>, public ReverbRows {
public:
    ReverbParams();
};
