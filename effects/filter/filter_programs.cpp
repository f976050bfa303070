// Factory programs of the filter, as stored (word order 0 to 14).
#include "filter_params.h"

namespace {
constexpr float k1000Hz = 0.629488289f;
constexpr float kQ0707 = 0.125f; // LP, HP: 0.5 * 16^x = 0.707
constexpr float k50ms = 0.444444448f;
} // namespace

// clang-format off
const FactoryPreset<FilterProgram> kFilterPresets[7] = {
    // name,            gain,         mix,          frequency,    q,      mode, poles, lfo frequency, lfo amount, lfo phase, lfo dest, shape, output, slope, track amount, track dest
    {"(Default)",       {0.5f,        1.0f,         k1000Hz,      kQ0707, 0,    1,     0.5f,          0.5f,       0.5f,         0,    0,     0,      k50ms,        0.5f,         0}},
    {"Reject Hum",      {0.5f,        1.0f,         0.147441432f, 1.0f,   3,    3,     0.5f,          0.5f,       0.5f,         0,    0,     0,      k50ms,        0.5f,         0}},
    {"High Cut",        {0.5f,        1.0f,         0.964093685f, kQ0707, 0,    3,     0.5f,          0.5f,       0.5f,         0,    0,     0,      k50ms,        0.5f,         0}},
    {"Low Cut",         {0.5f,        1.0f,         0.324220449f, kQ0707, 1,    3,     0.5f,          0.5f,       0.5f,         0,    0,     0,      k50ms,        0.5f,         0}},
    {"Auto Wah",        {0.600000024f, 0.899999976f, 0.435755581f, 0.5f,  0,    1,     0.5f,          0.5f,       0.5f,         0,    0,     0,      k50ms,        0.699999988f, 1}},
    {"Wabbering Wah",   {0.323333323f, 0.850000024f, 0.547290742f, 0.75f, 0,    1,     0.333333343f,  0.5f,       0.833333313f, 1,    2,     1,      0.166666672f, 0.850000024f, 1}},
    {"Tremolo",         {0.379999995f, 0.899999976f, k1000Hz,      0.5f,  0,    1,     0.5f,          1.0f,       1.0f,         1,    3,     1,      k50ms,        0.5f,         0}},
};
// clang-format on
