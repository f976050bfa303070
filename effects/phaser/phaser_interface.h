// IEffectParams of the phaser as its page sees it: layout A, then the phaser's groups (slots 24
// to 72) in program order. Obtain it from the filter with the plug-in's paramsIid.
#pragma once

#include "param_view.h"

// clang-format off
#define ZEPH_PHASER_VIEW(GROUPS, METHOD)                \
    GROUPS(CONTINUOUS, Gain, Mix, Frequency, Notch)     \
    GROUPS(CHOICE, Stages)                              \
    GROUPS(CONTINUOUS, Speed, FreqInt, NotchInt, Phase) \
    GROUPS(SWITCH, Output)                              \
    GROUPS(CHOICE, Shape)
// clang-format on
ZEPH_PARAMS_VIEW(IPhaserParams, A, ZEPH_PHASER_VIEW);
