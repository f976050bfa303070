// The tail of a swept delay with feedback (flangers, chorus): the frames after the end of the
// stream until the delayed copy has played out and its round trips through the feedback have
// fallen below -60 dB of full scale, at most 60 seconds.
#pragma once

#include <cmath>
#include <cstdint>

#include "folding_lfo.h"

// baseDelay and depth in frames (the sweep reaches baseDelay + kSinePolynomialPeak * depth), the
// signed wet gain and feedback of the loop, the sample rate, and the frames a filter inside the
// loop takes to settle (0 without one).
//   reach  = floor(baseDelay + kSinePolynomialPeak * depth) + 1 + settleFrames (a round trip);
//   trips  = ln(1000 |wet|) / -ln(min(|feedback|, 0.99)), 0 without feedback;
//   tail   = max(reach, trunc(trips * reach)), 0 once |wet| <= 0.001;
// and never shorter than the count in sweep depths, trunc(-ln(1000 wet) / ln(min(feedback, 0.99))
// * depth) where that is a positive number.
inline int64_t SweptDelayTail(double baseDelay, double depth, double wetGain, double feedback,
                              double sampleRateHz, double settleFrames = 0.0) {
    const double cap = 60.0 * sampleRateHz;
    double bySweep = -std::log(1000.0 * wetGain) / std::log(feedback < 0.99 ? feedback : 0.99) * depth;
    if (!(bySweep > 0.0) || !std::isfinite(bySweep)) bySweep = 0.0;
    double needed = 0.0;
    const double wet = std::fabs(wetGain);
    if (wet > 0.001) {
        const double reach = std::floor(baseDelay + kSinePolynomialPeak * depth) + 1.0 + settleFrames;
        const double fb = std::fabs(feedback) < 0.99 ? std::fabs(feedback) : 0.99;
        const double trips = fb > 0.0 ? std::log(1000.0 * wet) / -std::log(fb) : 0.0;
        needed = std::trunc(trips * reach);
        if (needed < reach) needed = reach;
    }
    double tail = bySweep > needed ? bySweep : needed;
    if (tail > cap) tail = cap;
    return static_cast<int64_t>(tail);
}
