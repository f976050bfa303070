// IEffectParams of the distortion as its page sees it: layout B, the seven groups (slots 15 to
// 49), then the own meters (slots 50 to 55). Obtain it from the filter with the plug-in's
// paramsIid.
#pragma once

#include "param_view.h"

// clang-format off
#define ZEPH_DISTORTION_VIEW(GROUPS, METHOD)                                          \
    GROUPS(CONTINUOUS, Gain, Distortion, Zero, Asymmetry, Clipback, Softclip, Volume) \
    ZEPH_VIEW_INPUT_METER(METHOD)                                                     \
    ZEPH_VIEW_OUTPUT_METER(METHOD)
// clang-format on
ZEPH_PARAMS_VIEW(IDistortionParams, B, ZEPH_DISTORTION_VIEW);
