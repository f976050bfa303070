// IEffectParams of the delay as its pages see it: layout A, then the delay's groups (slots 24 to
// 80) and GetDivisionValue (slot 81). Obtain it from the filter with the plug-in's paramsIid.
#pragma once

#include "param_view.h"

// clang-format off
#define ZEPH_DELAY_VIEW(GROUPS, METHOD)                        \
    /* Gain, Mix, Delay (ch 0 left, 1 right). */               \
    GROUPS(CONTINUOUS_CH, Gain, Mix, Delay)                    \
    /* Tempo in beats per minute (20..300), not normalised. */ \
    GROUPS(CONTINUOUS, Tempo)                                  \
    GROUPS(SWITCH_CH, FitMode)                                 \
    GROUPS(CONTINUOUS_CH, FitDelay, Division, Feedback)        \
    GROUPS(CONTINUOUS, Highpass, Lowpass)                      \
    GROUPS(SWITCH, Output)                                     \
    GROUPS(CHOICE, HpMode, LpMode)                             \
    /* The note division 3..16 of a channel. */                \
    METHOD(GetDivisionValue, (int* dest, int ch))
// clang-format on
ZEPH_PARAMS_VIEW(IDelayParams, A, ZEPH_DELAY_VIEW);
