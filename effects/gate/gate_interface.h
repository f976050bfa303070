// IEffectParams of the noise gate as its page sees it: layout B, then the eight groups (slots 15
// to 54), the input meter (55 to 57), the four stage lights (58 to 61) and the output meter (62 to
// 64). Obtain it from the filter with the plug-in's paramsIid.
#pragma once

#include "param_view.h"

// clang-format off
#define ZEPH_GATE_VIEW(GROUPS, METHOD)                                             \
    GROUPS(CONTINUOUS, Gain, Open, Close, Attack, Decay, Sustain, Release, Volume) \
    ZEPH_VIEW_INPUT_METER(METHOD)                                                  \
    METHOD(GetAttackFlag, (BYTE* dest))                                            \
    METHOD(GetDecayFlag, (BYTE* dest))                                             \
    METHOD(GetSustainFlag, (BYTE* dest))                                           \
    METHOD(GetReleaseFlag, (BYTE* dest))                                           \
    ZEPH_VIEW_OUTPUT_METER(METHOD)
// clang-format on
ZEPH_PARAMS_VIEW(IGateParams, B, ZEPH_GATE_VIEW);
