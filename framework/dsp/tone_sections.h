// The tone filter of a delay's feed path as biquad sections in processing order: a high-pass,
// then a low-pass, each off (mode 0), first order (1) or second order (2).
#pragma once

#include "biquad.h"

// Writes the active sections to `sections` (room for two) and returns their count.
inline int DesignToneSections(int highpassMode, double highpassHz, int lowpassMode, double lowpassHz,
                              double sampleRateHz, BiquadSection* sections) {
    int count = 0;
    switch (highpassMode) {
    case 1:
        sections[count++] = DesignHighpass1(highpassHz, sampleRateHz);
        break;
    case 2:
        sections[count++] = DesignHighpass2(highpassHz, sampleRateHz);
        break;
    }
    switch (lowpassMode) {
    case 1:
        sections[count++] = DesignLowpass1(lowpassHz, sampleRateHz);
        break;
    case 2:
        sections[count++] = DesignLowpass2(lowpassHz, sampleRateHz);
        break;
    }
    return count;
}
