// IEffectParams of the chorus as its page sees it: layout A, then the chorus's groups (slots 24
// to 59). Obtain it from the filter with the plug-in's paramsIid.
#pragma once

#include "param_view.h"

// clang-format off
#define ZEPH_CHORUS_VIEW(GROUPS, METHOD)                      \
    GROUPS(CONTINUOUS, Gain, Mix, Speed, Depth, Delay, Width) \
    GROUPS(CHOICE, Voices)                                    \
    GROUPS(SWITCH, Output)
// clang-format on
ZEPH_PARAMS_VIEW(IChorusParams, A, ZEPH_CHORUS_VIEW);
