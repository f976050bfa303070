// Factory programs of the stereo processor; words 0 to 4 (Gain, Mix, Phase, Spatial, Low Freq).
#include "stereo_params.h"

namespace {
// Stored as the programs have always held them: 2 ms to the right and to the left, one ULP off
// the nearest float of 0.5 +- 2/60 for "To Right".
constexpr float kSpatialRight = 0.533333302f; // 0x3F088888
constexpr float kSpatialLeft = 0.466666669f;  // 0x3EEEEEEF
} // namespace

// clang-format off
const FactoryPreset<StereoProgram> kStereoPresets[6] = {
    // name          gain  mix    phase  spatial        low freq
    {"(Default)",   {0.5f, 1.0f,  0.5f,  0.5f,          0.5f}},
    {"To Right",    {0.5f, 0.5f,  0.5f,  kSpatialRight, 0.5f}},
    {"To Left",     {0.5f, 0.5f,  0.5f,  kSpatialLeft,  0.5f}},
    {"Bass",        {0.5f, 1.0f,  0.75f, 0.5f,          0.75f}},
    {"Git",         {0.5f, 0.75f, 0.25f, 0.5f,          0.5f}},
    {"Pads",        {0.5f, 1.0f,  1.0f,  0.5f,          0.25f}},
};
// clang-format on
