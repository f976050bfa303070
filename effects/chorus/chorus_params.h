// The chorus's parameter object: its parameter rows over the framework's block adapter and
// row-driven program loading and MIDI. Created by the plug-in module (CreateEffectParams).
#pragma once

#include "chorus_derive.h"
#include "chorus_dsp.h"
#include "chorus_program.h"
#include "dsp_effect.h"

extern const FactoryPreset<ChorusProgram> kChorusPresets[5];

class ChorusParams : public DspEffect<ChorusProgram, ChorusSettings, ChorusDsp>, public ChorusRows {
public:
    ChorusParams();
};
