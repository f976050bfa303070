// IEffectParams of the vocoder as its pages see it: layout C, then the vocoder's groups (slots 21
// to 50). No MIDI sends. Obtain it from the filter with the plug-in's paramsIid.
#pragma once

#include "param_view.h"

// clang-format off
#define ZEPH_VOCODER_VIEW(GROUPS, METHOD)                                                           \
    GROUPS(CONTINUOUS, Gain, DryLevel, CarrierLevel, VocodedLevel, UnvoicedLevel, CarrierFrequency) \
    /* 0 saw, 1 triangle, 2 trapezoid ("Rect"). */                                                  \
    GROUPS(CHOICE, CarrierShape)                                                                    \
    /* Band 0..10 (E_INVALIDARG outside). */                                                        \
    GROUPS(CONTINUOUS_CH, BandLevel)
// clang-format on
ZEPH_PARAMS_VIEW(IVocoderParams, C, ZEPH_VOCODER_VIEW);
