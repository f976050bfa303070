// IEffectParams of the stereo processor as its page sees it: layout A, then the five groups
// (slots 24 to 48). Obtain it from the filter with the plug-in's paramsIid.
#pragma once

#include "param_view.h"

// clang-format off
#define ZEPH_STEREO_VIEW(GROUPS, METHOD)                   \
    GROUPS(CONTINUOUS, Gain, Mix, Phase, Spatial, LowFreq)
// clang-format on
ZEPH_PARAMS_VIEW(IStereoParams, A, ZEPH_STEREO_VIEW);
