// IEffectParams of the compressor as its pages see it: layout B, then the seven groups (slots 15
// to 57, the plot handles inside the groups of Gain, Threshold, Ratio and Volume) and the own
// meter accessors (slots 58 to 64). Obtain it from the filter with the plug-in's paramsIid.
#pragma once

#include "param_view.h"

// clang-format off
#define ZEPH_COMPRESSOR_VIEW(GROUPS, METHOD)              \
    GROUPS(CONTINUOUS, Gain)                              \
    GROUPS(HANDLE, Gain)                                  \
    GROUPS(CONTINUOUS, Threshold)                         \
    GROUPS(HANDLE, Threshold)                             \
    GROUPS(CONTINUOUS, Ratio)                             \
    GROUPS(HANDLE, Ratio)                                 \
    GROUPS(CONTINUOUS, Softness, Attack, Release, Volume) \
    GROUPS(HANDLE, Volume)                                \
    ZEPH_VIEW_INPUT_METER(METHOD)                         \
    METHOD(GetGainReduction, (float* dest))               \
    ZEPH_VIEW_OUTPUT_METER(METHOD)
// clang-format on
ZEPH_PARAMS_VIEW(ICompressorParams, B, ZEPH_COMPRESSOR_VIEW);
