#include "flanger_dsp.h"

#include "denormal.h"

namespace {

constexpr double kLineFlush = 1e-9;

} // namespace

bool FlangerDsp::prepare(double sampleRateHz, int inChannels, int outChannels) {
    release();
    const int frames = FlangeLineFrames(sampleRateHz > 0.0 ? sampleRateHz : 44100.0);
    if (!m_line[0].allocate(frames) || !m_line[1].allocate(frames)) {
        release();
        return false;
    }
    m_inChannels = inChannels;
    m_outChannels = outChannels;
    m_lfos.reset();
    m_tail.arm(0);
    return true;
}

void FlangerDsp::release() {
    m_line[0].release();
    m_line[1].release();
}

void FlangerDsp::configure(const FlangerSettings& settings) {
    m_settings = settings;
    // The lines were sized for the rate given to prepare.
    m_lfos.configure(m_settings, m_line[0].length());
}

void FlangerDsp::setOutChannels(int outChannels) {
    if (outChannels < 1 || outChannels > 2 || outChannels == m_outChannels) return;
    if (outChannels == 2) {
        if (m_inChannels == 1) m_line[1].copyFrom(m_line[0]);
        m_lfos.realign(m_settings);
    }
    m_outChannels = outChannels;
}

template <LfoShape Shape> void FlangerDsp::run(const float* in, float* out, int frames, int c) {
    // The channels are independent, so each runs through the whole block on its own line and LFO.
    const FlangerSettings& s = m_settings;
    const double dry = s.dryGain, wet = s.wetGain, feedback = s.feedback;
    const int inCh = m_inChannels, outCh = m_outChannels;
    const int inOffset = inCh == 1 ? 0 : c;
    DelayLine& line = m_line[c];
    FoldingLfo lfo = m_lfos.lfo[c];
    for (int i = 0; i < frames; ++i) {
        const double x = in ? in[i * inCh + inOffset] : 0.0;
        const double y = line.readInterpolated(FlangeReadDelay<Shape>(lfo, s));
        line.write(static_cast<float>(FlushBelow(x + feedback * y, kLineFlush)));
        line.advance();
        out[i * outCh + c] = static_cast<float>(dry * x + wet * y);
    }
    m_lfos.lfo[c] = lfo;
}

void FlangerDsp::process(const float* in, float* out, int frames) {
    for (int c = 0; c < m_outChannels; ++c) {
        if (m_settings.shape == LfoShape::Sine)
            run<LfoShape::Sine>(in, out, frames, c);
        else
            run<LfoShape::Triangle>(in, out, frames, c);
    }
}
