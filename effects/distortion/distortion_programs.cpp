// Factory programs of the distortion; words 0 to 6 (Gain, Distortion, Zero, Asymmetry, Clipback,
// Softclip, Volume).
#include "distortion_params.h"

// clang-format off
const FactoryPreset<DistortionProgram> kDistortionPresets[7] = {
    // name             gain  distortion  zero        asymmetry  clipback    softclip    volume
    {"(Default)",      {0.5f, 0.5f,       0.4f,       0.5f,      0.4247425f, 0.5f,       0.5f}},
    {"Drums",          {0.5f, 0.6666667f, 0.3169925f, 0.3f,      0.3692803f, 0.400515f,  0.5333333f}},
    {"Guitar",         {0.5f, 0.5f,       0.6f,       0.7f,      0.4247425f, 0.5752575f, 0.5f}},
    {"Vocal",          {0.5f, 0.3333333f, 0.2643856f, 0.8f,      0.4757725f, 0.55103f,   0.5f}},
    {"Classic Comp",   {0.5f, 0.5f,       0.3169925f, 0.5f,      0.5f,       0.5752575f, 0.5f}},
    {"Light Comp",     {0.5f, 0.6666667f, 0.2f,       0.7f,      0.4247425f, 0.5752575f, 0.5f}},
    {"Heavy Comp",     {0.5f, 0.3333333f, 0.6f,       0.7f,      0.3252575f, 0.5f,       0.5f}},
};
// clang-format on
