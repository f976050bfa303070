// Factory programs of the noise gate; words 0 to 7 (Gain, Open, Close, Attack, Decay, Sustain,
// Release, Volume). An attack word of 0.4247425 is 5 ms; Close 1/6 is -50 dB.
#include "gate_params.h"

// clang-format off
const FactoryPreset<GateProgram> kGatePresets[3] = {
    // name            gain  open   close        attack      decay sustain release volume
    {"(Default)",     {0.5f, 0.25f, 1.0f / 6.0f, 0.4247425f, 0.5f, 1.0f,   0.5f,   0.5f}},
    {"Fade In",       {0.5f, 0.05f, 0.0f,        1.0f,       0.5f, 1.0f,   0.5f,   0.5f}},
    {"Reject Noise",  {0.5f, 0.5f,  0.25f,       0.4247425f, 0.5f, 1.0f,   0.5f,   0.5f}},
};
// clang-format on
