/*
 * Runs the flanger: prepare allocates the channels and then resets, and use stores the settings
 * and reconfigures the channels. processBlock picks the LFO shape once per output channel and runs
 * a loop specialised for that shape.
 */
#include "flanger_dsp.h"

#include "denormal.h"

namespace {

// Values written into the line that are smaller than this are flushed, so decaying feedback does
// not circulate as denormals.
constexpr double kLineFlush = 1e-9;

} // namespace

bool FlangerDsp::prepare(double sampleRateHz, int inChannels, int outChannels) {
    if (!m_channels.prepare(sampleRateHz, inChannels, outChannels)) return false;
    reset();
    return true;
}

void FlangerDsp::use(const FlangerSettings& settings) {
    m_settings = settings;
    m_channels.configure(m_settings);
}

void FlangerDsp::setOutChannels(int outChannels) {
    m_channels.setOutChannels(outChannels, m_settings);
}

template <LfoShape Shape> void FlangerDsp::run(const float* in, float* out, int frames, int c) {
    // The channels are independent, so each runs through the whole block on its own line and LFO.
    const FlangerSettings& s = m_settings;
    const double dry = s.dryGain, wet = s.wetGain, feedback = s.feedback;
    const int inCh = m_channels.inChannels(), outCh = m_channels.outChannels();
    // A mono input feeds every output channel.
    const int inOffset = inCh == 1 ? 0 : c;
    DelayLine& line = m_channels.line(c);
    // The loop works on a local copy of the LFO, which is written back after the block so the next
    // block continues from the same position.
    FoldingLfo lfo = m_channels.lfo(c);
    for (int i = 0; i < frames; ++i) {
        // A null input is silence, used while the tail plays out.
        const double x = in ? in[i * inCh + inOffset] : 0.0;
        const double y = line.readInterpolated(FlangeReadDelay<Shape>(lfo, s));
        // The line takes the input plus the signed feedback of the delayed copy.
        line.write(static_cast<float>(FlushBelow(x + feedback * y, kLineFlush)));
        line.advance();
        out[i * outCh + c] = static_cast<float>(dry * x + wet * y);
    }
    m_channels.lfo(c) = lfo;
}

void FlangerDsp::processBlock(const float* in, float* out, int frames) {
    for (int c = 0; c < m_channels.outChannels(); ++c) {
        if (m_settings.shape == LfoShape::Sine)
            run<LfoShape::Sine>(in, out, frames, c);
        else
            run<LfoShape::Triangle>(in, out, frames, c);
    }
}
