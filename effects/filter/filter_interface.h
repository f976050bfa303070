// IEffectParams of the filter as its pages see it: layout A, then the filter's groups in program
// order (slots 24 to 98, the plot handles inside the groups of Gain, Mix, Frequency and Q), then
// the frequency plot's operations (slots 99 to 102). Obtain it from the filter with the plug-in's
// paramsIid.
#pragma once

#include "param_view.h"

struct BiquadSection;

// clang-format off
#define ZEPH_FILTER_VIEW(GROUPS, METHOD)                                                           \
    GROUPS(CONTINUOUS, Gain)                                                                       \
    /* Plot positions 0..1 (x: log10(f / 20) / 3; y: (dB + 60) / 80). */                           \
    GROUPS(HANDLE, Gain)                                                                           \
    GROUPS(CONTINUOUS, Mix)                                                                        \
    /* The dry path's level. */                                                                    \
    GROUPS(HANDLE, Mix)                                                                            \
    GROUPS(CONTINUOUS, Frequency)                                                                  \
    GROUPS(HANDLE, Frequency)                                                                      \
    GROUPS(CONTINUOUS, Q)                                                                          \
    /* The resonance peak's level; the band edges' positions (the edges not limited to 0..1). */   \
    GROUPS(HANDLE, Q, LowerEdge, UpperEdge)                                                        \
    GROUPS(CHOICE, Mode, Poles)                                                                    \
    GROUPS(CONTINUOUS, LfoFrequency, LfoAmount, LfoPhase)                                          \
    GROUPS(CHOICE, LfoDest, LfoShape)                                                              \
    GROUPS(SWITCH, Output)                                                                         \
    GROUPS(CONTINUOUS, TrackSlope, TrackAmount)                                                    \
    GROUPS(CHOICE, TrackDest)                                                                      \
    /* The frequency plot: the static design of the current program (1 or 2 sections), designed */ \
    /* anew by GetSectionCount; the records stay at their addresses while the filter exists. */    \
    METHOD(GetSectionCount, (int* count))                                                          \
    METHOD(GetSectionCoefficients, (const BiquadSection** dest, int index))                        \
    /* The lowest normalised Q the band bound allows (0 in LP, HP or with no input format). */     \
    METHOD(GetMinQ, (float* dest))                                                                 \
    /* The dry path's linear gain as last designed by GetSectionCount. */                          \
    METHOD(GetDryGain, (float* dest))
// clang-format on
ZEPH_PARAMS_VIEW(IFilterParams, A, ZEPH_FILTER_VIEW);
