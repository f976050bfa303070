// IEffectParams of the multi-tap delay as its page sees it: layout A, then the multi-tap's
// groups (slots 24 to 83), GetGridSteps (84) and RemoveTap (85). Obtain it from the filter with the
// plug-in's paramsIid. Gain and Mix take the channel (0 left, 1 right), the tap groups and
// RemoveTap the tap (0..7) as their last argument.
#pragma once

#include "param_view.h"

// clang-format off
#define ZEPH_MULTITAP_VIEW(GROUPS, METHOD)                           \
    GROUPS(CONTINUOUS_CH, Gain, Mix)                                 \
    GROUPS(CHOICE, Taps)                                             \
    GROUPS(CONTINUOUS_CH, TapTime, TapLevel, TapPan)                 \
    GROUPS(CONTINUOUS, Tempo)                                        \
    GROUPS(SWITCH, FitMode)                                          \
    GROUPS(CONTINUOUS, Grid, Highpass, Lowpass)                      \
    GROUPS(SWITCH, Output)                                           \
    GROUPS(CHOICE, HpMode, LpMode)                                   \
    /* The grid: 3..16 divisions of a whole note. */                 \
    METHOD(GetGridSteps, (int* dest))                                \
    /* Removes an active tap; the later taps move down one place. */ \
    METHOD(RemoveTap, (int tap))
// clang-format on
ZEPH_PARAMS_VIEW(IMultiTapParams, A, ZEPH_MULTITAP_VIEW);
