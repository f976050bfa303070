// The swept read of a flanger: one line of 4 ms per output channel, read at a centre delay that a
// folding LFO sweeps by +-0.48 ms, channel 1's LFO running a phase lead ahead of channel 0's. The
// lead is taken per 370 degrees, so 180 degrees lead by a little less than half a period.
#pragma once

#include <cmath>

#include "clamp.h"
#include "folding_lfo.h"

// The line length for a sample rate: ceil(fs * 4 * 0.001) with 4 and 0.001 as single-precision
// constants (177 frames at 44.1 kHz, 193 at 48 kHz), at least two frames so that the shortest
// read (one frame ago and the frame before) lies inside it.
inline int FlangeLineFrames(double sampleRateHz) {
    const double frames = std::ceil(sampleRateHz * static_cast<double>(4.0f) * static_cast<double>(0.001f));
    return static_cast<int>(ClampValue(frames, 2.0, static_cast<double>(1 << 24)));
}

struct FlangeSweep {
    double baseDelay; // centre delay in frames
    double depth;     // sweep depth in frames (0.48 ms)
    LfoShape shape;
    double lfoIncrement; // LFO units per frame
    double phaseOffset;  // channel 1's lead in LFO units
};

// From the centre delay in ms, the LFO rate in Hz and channel 1's lead in degrees.
inline FlangeSweep MakeFlangeSweep(double delayMs, double speedHz, double phaseDegrees, LfoShape shape,
                                   double sampleRateHz) {
    // A period is 4 units of the triangle's position and 2 pi of the sine's.
    const double period = shape == LfoShape::Sine ? 6.28318530718 : 4.0;
    FlangeSweep s;
    s.baseDelay = delayMs * sampleRateHz * 0.001;
    s.depth = sampleRateHz * 0.48 * 0.001;
    s.shape = shape;
    s.lfoIncrement = period * speedHz / sampleRateHz;
    s.phaseOffset = phaseDegrees * period / 370.0;
    return s;
}

// The LFOs of both channels.
struct FlangeLfos {
    FoldingLfo lfo[2];

    // Stream start: both at position 0, rising.
    void reset() { lfo[0] = lfo[1] = FoldingLfo{}; }
    // New settings: the centre delay is limited so that the sweep never reads beyond a line of
    // `lineFrames`; both LFOs take the new depth in their current direction and channel 1 is
    // re-aligned to channel 0.
    void configure(FlangeSweep& sweep, int lineFrames) {
        const double longest = lineFrames - 1.0 - kSinePolynomialPeak * sweep.depth;
        if (sweep.baseDelay > longest) sweep.baseDelay = longest;
        lfo[0].renew(sweep.depth);
        lfo[1].renew(sweep.depth);
        realign(sweep);
    }
    // Channel 1 runs the phase lead ahead of channel 0 again (widening a mono output).
    void realign(const FlangeSweep& sweep) { lfo[1].alignTo(lfo[0], sweep.phaseOffset, FoldOf(sweep.shape)); }
};

// One frame of a channel's sweep: the LFO steps on and gives the read delay in frames, at least
// one frame (a shorter read would take the slot about to be written, which still holds the
// sample of a whole line ago).
template <LfoShape Shape> inline double FlangeReadDelay(FoldingLfo& lfo, const FlangeSweep& sweep) {
    lfo.step(sweep.lfoIncrement, FoldOf(Shape));
    const double d = sweep.baseDelay + lfo.signedDepth * lfo.value(Shape);
    return d < 1.0 ? 1.0 : d;
}
