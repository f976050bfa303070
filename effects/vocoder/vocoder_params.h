// The vocoder's parameter object: its rows over the framework's block adapter and row-driven
// program loading, with the display values as 32-bit floats. No MIDI, no own meters: the
// framework meter row shows the input before and the output after the block routine. Created by
// the plug-in module (CreateEffectParams).
#pragma once

#include "dsp_effect.h"
#include "vocoder_derive.h"
#include "vocoder_dsp.h"
#include "vocoder_program.h"

extern const FactoryPreset<VocoderProgram> kVocoderPresets[1];

class VocoderParams : public DspEffect<VocoderProgram, VocoderSettings, VocoderDsp>, public VocoderRows {
public:
    VocoderParams();

    // The display values as 32-bit floats, the precision the texts are printed from.
    double ParamDisplayValue(int row, int ch) override;
};
