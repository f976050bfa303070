// IEffectParams of the reverb as its page sees it: layout A, then the reverb's groups (slots 24
// to 59). Obtain it from the filter with the plug-in's paramsIid.
#pragma once

#include "param_view.h"

// clang-format off
#define ZEPH_REVERB_VIEW(GROUPS, METHOD)                                           \
    GROUPS(CONTINUOUS, Gain, Mix)                                                  \
    /* Room type 0..5: "Plate", "Room 1", "Room 2", "Club", "Hall 1", "Hall 2". */ \
    GROUPS(CHOICE, Type)                                                           \
    GROUPS(CONTINUOUS, Time, Diffusion, Color, Damp)                               \
    GROUPS(SWITCH, Output)
// clang-format on
ZEPH_PARAMS_VIEW(IReverbParams, A, ZEPH_REVERB_VIEW);
