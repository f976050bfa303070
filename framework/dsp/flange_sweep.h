// The swept read of a flanger: one line of 4 ms per output channel, read at a centre delay that a
// folding LFO sweeps by +-0.48 ms, channel 1's LFO running a phase lead ahead of channel 0's. The
// lead is taken per 370 degrees, so 180 degrees lead by a little less than half a period.
#pragma once

#include <cmath>

#include "clamp.h"
#include "decibels.h"
#include "delay_line.h"
#include "folding_lfo.h"
#include "stream_rate.h"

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

// The sweep and the loop around it: what both flangers' per-frame loops take alike.
struct FlangeLoop : FlangeSweep {
    double sampleRateHz;
    int lineFrames;  // each channel's line (FlangeLineFrames)
    double dryGain;  // g (1 - mix)
    double wetGain;  // g mix, negated for the inverted effect phase
    double feedback; // -1..1, applied as it is
};

// From the physical values: the gain in dB, the mix and the feedback in percent, the effect phase,
// the centre delay in ms, the LFO rate in Hz, channel 1's lead in degrees; a rate of 0 or below
// means 44100 Hz.
inline FlangeLoop MakeFlangeLoop(double gainDb, double mixPercent, bool invert, double feedbackPercent,
                                 double delayMs, double speedHz, double phaseDegrees, LfoShape shape,
                                 double sampleRateHz) {
    const double fs = StreamRateHz(sampleRateHz);
    FlangeLoop s;
    static_cast<FlangeSweep&>(s) = MakeFlangeSweep(delayMs, speedHz, phaseDegrees, shape, fs);
    s.sampleRateHz = fs;
    s.lineFrames = FlangeLineFrames(fs);
    const double g = DecibelsToGain(gainDb), mix = mixPercent * 0.01;
    s.dryGain = g * (1.0 - mix);
    s.wetGain = invert ? -g * mix : g * mix;
    s.feedback = feedbackPercent * 0.01;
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

// The lines and LFOs of a flanger's two channels, with the channel counts they stream for.
class FlangeChannels {
public:
    // Streaming set-up: both lines for `sampleRateHz` (FlangeLineFrames), cleared, and the channel
    // counts (1 or 2); both LFOs at position 0, rising. False, with nothing held, when out of
    // memory.
    bool prepare(double sampleRateHz, int inChannels, int outChannels) {
        release();
        const int frames = FlangeLineFrames(StreamRateHz(sampleRateHz));
        if (!m_line[0].allocate(frames) || !m_line[1].allocate(frames)) {
            release();
            return false;
        }
        m_inChannels = inChannels;
        m_outChannels = outChannels;
        reset();
        return true;
    }
    // Both lines cleared and both LFOs at position 0, rising, as prepare leaves them; no allocation.
    void reset() {
        m_line[0].clear();
        m_line[1].clear();
        m_lfos.reset();
    }
    void release() {
        m_line[0].release();
        m_line[1].release();
    }
    bool prepared() const { return m_line[0].allocated(); }
    int inChannels() const { return m_inChannels; }
    int outChannels() const { return m_outChannels; }

    // New settings: FlangeLfos::configure over the lines the rate of prepare sized.
    void configure(FlangeSweep& sweep) { m_lfos.configure(sweep, m_line[0].length()); }
    // A new output channel count while streaming (the Output switch). Widening re-aligns channel
    // 1's LFO; widening a mono input's output also gives channel 1 channel 0's line, so the copy
    // under way continues on both sides, and returns true (the caller copies its own loop state).
    bool setOutChannels(int outChannels, const FlangeSweep& sweep) {
        if (outChannels < 1 || outChannels > 2 || outChannels == m_outChannels) return false;
        m_outChannels = outChannels;
        if (outChannels != 2) return false;
        m_lfos.realign(sweep);
        if (m_inChannels != 1) return false;
        m_line[1].copyFrom(m_line[0]);
        return true;
    }

    DelayLine& line(int channel) { return m_line[channel]; }
    FoldingLfo& lfo(int channel) { return m_lfos.lfo[channel]; }
    const FoldingLfo& lfo(int channel) const { return m_lfos.lfo[channel]; }

private:
    DelayLine m_line[2];
    FlangeLfos m_lfos;
    int m_inChannels = 2;
    int m_outChannels = 2;
};
