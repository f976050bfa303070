// Factory programs of the equaliser, as stored (word order 0 to 11).
#include "paramEq_params.h"

namespace {
constexpr float kQ1 = 0.33333334f;  // 0.5 * 8^x = 1
constexpr float k8kHz = 0.6666667f; // Treble 2 * 8^x kHz
} // namespace

// clang-format off
const FactoryPreset<EqProgram> kEqPresets[5] = {
    // name,             gain,   band on,    band gain 0-3,                            band frequency 0-3,                             Q 0, 1
    {"(default)",        {0.5f,  {0, 0, 0, 0}, {0.5f, 0.5f,        0.5f, 0.5f},         {0.5f, 0.5f,        0.5f,        k8kHz},        {kQ1,         kQ1}}},
    {"Loudness",         {0.5f,  {1, 0, 0, 1}, {0.6f, 0.5f,        0.5f, 0.7f},         {0.5f, 0.5f,        0.5f,        k8kHz},        {kQ1,         kQ1}}},
    {"Funky",            {0.35f, {0, 1, 1, 1}, {0.5f, 0.6333333f,  0.7f, 0.7f},         {0.5f, 0.0f,        0.25f,       k8kHz},        {kQ1,         kQ1}}},
    {"Present Voice",    {0.45f, {0, 1, 1, 0}, {0.5f, 0.43333334f, 0.6666667f, 0.5f},   {0.5f, 0.6213567f,  0.75f,       k8kHz},        {0.5f,        0.5f}}},
    {"Warm Accoustic",   {0.35f, {0, 1, 1, 1}, {0.5f, 0.7516443f,  0.7f, 0.3f},         {0.5f, 0.31575817f, 0.89624065f, 0.77397603f},  {0.16666667f, 0.5f}}},
};
// clang-format on
