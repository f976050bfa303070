// IEffectParams of the second flanger as its page sees it: layout C (no MIDI), then the groups
// (slots 21 to 58). Obtain it from the filter with the plug-in's paramsIid.
#pragma once

#include "param_view.h"

// clang-format off
#define ZEPH_FLANGER2_VIEW(GROUPS, METHOD)                                            \
    GROUPS(CONTINUOUS, Gain, Mix, Speed, Delay, Feedback, LowPass, Distortion, Phase) \
    GROUPS(SWITCH, Output, FxPhase)                                                   \
    GROUPS(CHOICE, LfoShape)
// clang-format on
ZEPH_PARAMS_VIEW(IAmbrotFlangerParams, C, ZEPH_FLANGER2_VIEW);
