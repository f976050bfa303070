// IEffectParams of the equaliser as its pages see it: layout A, then the five groups (slots 24 to
// 50; the plot handles inside the groups of BandGain and BandFrequency, before Format and Parse),
// then the frequency plot's two operations (51, 52). Bands 0 Bass, 1 Mid 1, 2 Mid 2, 3 Treble; Q
// 0 Mid 1, 1 Mid 2; the index is the last argument. Obtain it from the filter with the plug-in's
// paramsIid.
#pragma once

#include "param_view.h"

struct BiquadSection;

// clang-format off
#define ZEPH_PARAMEQ_VIEW(GROUPS, METHOD)                                                       \
    GROUPS(CONTINUOUS, Gain)                                                                    \
    GROUPS(SWITCH_CH, BandOn)                                                                   \
    /* Plot positions 0..1: y = 0.5 + (master dB + band dB) / 80; x = log10(f / 20) / 3. The */ \
    /* setters go through the band's setter (clamped) and send no MIDI. */                      \
    GROUPS(CONTINUOUS_HANDLED_CH, BandGain, BandFrequency)                                      \
    GROUPS(CONTINUOUS_CH, BandQ)                                                                \
    /* The frequency plot: the current program's cascade (1 to 4 sections), designed anew by */ \
    /* GetSectionCount; the four records stay at their addresses while the filter exists. */    \
    METHOD(GetSectionCount, (int* count))                                                       \
    METHOD(GetSectionCoefficients, (const BiquadSection** dest, int section))
// clang-format on
ZEPH_PARAMS_VIEW(IEqParams, A, ZEPH_PARAMEQ_VIEW);
