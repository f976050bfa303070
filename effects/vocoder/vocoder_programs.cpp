// The vocoder's factory program: 0 dB, the vocoded signal alone at full level, a triangle carrier
// at 200 Hz, every band at 100 %.
#include "vocoder_params.h"

// clang-format off
const FactoryPreset<VocoderProgram> kVocoderPresets[1] = {
    // name         gain  dry   carrier vocoded unvoiced frequency shape bands 0..10
    {"(Default)",  {0.5f, 0.0f, 0.0f,   1.0f,   0.5f,    0.5f,     1,    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}}},
};
// clang-format on
