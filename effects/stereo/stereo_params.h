// The stereo processor's parameter object: its five rows over the framework's block adapter and
// row-driven program loading, texts, setters and controllers all from the rows. Created by the
// plug-in module (CreateEffectParams).
#pragma once

#include "dsp_effect.h"
#include "stereo_derive.h"
#include "stereo_dsp.h"
#include "stereo_program.h"

extern const FactoryPreset<StereoProgram> kStereoPresets[6];

class StereoParams : public DspEffect<StereoProgram, StereoSettings, StereoDsp>, public StereoRows {
public:
    StereoParams();
};
