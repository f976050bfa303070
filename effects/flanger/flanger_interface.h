// IEffectParams of the flanger as its page sees it: layout A, then the flanger's groups (slots 24
// to 62). Obtain it from the filter with the plug-in's paramsIid.
#pragma once

#include "param_view.h"

// clang-format off
#define ZEPH_FLANGER_VIEW(GROUPS, METHOD)                        \
    GROUPS(CONTINUOUS, Gain, Mix, Speed, Delay, Feedback, Phase) \
    GROUPS(SWITCH, Output, FxPhase)                              \
    GROUPS(CHOICE, LfoShape)
// clang-format on
ZEPH_PARAMS_VIEW(IFlangerParams, A, ZEPH_FLANGER_VIEW);
