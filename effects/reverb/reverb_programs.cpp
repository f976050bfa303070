// Factory programs of the reverb; Gain 0 dB in all.
#include "reverb_params.h"

// clang-format off
const FactoryPreset<ReverbProgram> kReverbPresets[7] = {
    // name,         gain, mix,  type, time,        diffusion, color, damp, output
    {"(Default)",   {0.5f, 0.5f, 3,    0.18367347f, 0.5f,      0.5f,  0.5f, 0}},
    {"Plate",       {0.5f, 0.4f, 0,    0.2244898f,  0.7f,      0.4f,  0.5f, 0}},
    {"Ambience",    {0.5f, 0.6f, 3,    0.0f,        0.0f,      1.0f,  1.0f, 1}},
    {"Drum Room",   {0.5f, 0.3f, 1,    0.08163265f, 0.9f,      0.8f,  0.6f, 1}},
    {"Guitar Room", {0.5f, 0.3f, 2,    0.10204082f, 0.9f,      0.3f,  0.9f, 1}},
    {"Vocal Room",  {0.5f, 0.4f, 3,    0.2857143f,  0.6f,      0.6f,  0.7f, 1}},
    {"Cathedral",   {0.5f, 0.5f, 5,    0.59183675f, 0.9f,      0.6f,  0.7f, 1}},
};
// clang-format on
