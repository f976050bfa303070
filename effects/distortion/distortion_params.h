// The distortion's parameter object: its seven rows over the framework's block adapter and
// row-driven program loading, texts, setters and controllers all from the rows, and the own input
// and output meters of interface layout B, which show the peak since the page's last read.
// Created by the plug-in module (CreateEffectParams).
#pragma once

#include "distortion_derive.h"
#include "distortion_dsp.h"
#include "distortion_program.h"
#include "dsp_effect.h"

extern const FactoryPreset<DistortionProgram> kDistortionPresets[7];

class DistortionParams : public DspEffect<DistortionProgram, DistortionSettings, DistortionDsp>,
                         public DistortionRows {
public:
    DistortionParams();
};
