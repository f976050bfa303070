#include "flanger2_dsp.h"

#include "denormal.h"
#include "fast_pow.h"

namespace {

constexpr double kLineFlush = 1e-9;
constexpr double kLowPassFlush = 1e-12;

} // namespace

bool AmbrotFlangerDsp::prepare(double sampleRateHz, int inChannels, int outChannels) {
    release();
    const int frames = FlangeLineFrames(sampleRateHz > 0.0 ? sampleRateHz : 44100.0);
    if (!m_line[0].allocate(frames) || !m_line[1].allocate(frames)) {
        release();
        return false;
    }
    m_inChannels = inChannels;
    m_outChannels = outChannels;
    m_lowPass[0] = m_lowPass[1] = BiquadState{};
    m_lfos.reset();
    m_tail.arm(0);
    return true;
}

void AmbrotFlangerDsp::release() {
    m_line[0].release();
    m_line[1].release();
}

void AmbrotFlangerDsp::configure(const AmbrotFlangerSettings& settings) {
    m_settings = settings;
    // The lines were sized for the rate given to prepare.
    m_lfos.configure(m_settings, m_line[0].length());
}

void AmbrotFlangerDsp::setOutChannels(int outChannels) {
    if (outChannels < 1 || outChannels > 2 || outChannels == m_outChannels) return;
    if (outChannels == 2) {
        if (m_inChannels == 1) {
            m_line[1].copyFrom(m_line[0]);
            m_lowPass[1] = m_lowPass[0];
        }
        m_lfos.realign(m_settings);
    }
    m_outChannels = outChannels;
}

template <LfoShape Shape, bool Shaped>
void AmbrotFlangerDsp::run(const float* in, float* out, int frames, int c) {
    // The channels are independent, so each runs through the whole block on its own line, LFO
    // and low pass.
    const AmbrotFlangerSettings& s = m_settings;
    const double dry = s.dryGain, wet = s.wetGain, feedback = s.feedback, exponent = s.shapeExponent;
    const BiquadSection lowPass = s.lowPass;
    const int inCh = m_inChannels, outCh = m_outChannels;
    const int inOffset = inCh == 1 ? 0 : c;
    DelayLine& line = m_line[c];
    FoldingLfo lfo = m_lfos.lfo[c];
    BiquadState state = m_lowPass[c];
    for (int i = 0; i < frames; ++i) {
        const double x = in ? in[i * inCh + inOffset] : 0.0;
        const double y = line.readInterpolated(FlangeReadDelay<Shape>(lfo, s));
        // sign(y) |y|^e; the exponent 1 passes y as it is.
        const double z = Shaped ? SignedPower(y, exponent) : y;
        const double filtered = ProcessBiquad(lowPass, state, z, kLowPassFlush);
        line.write(static_cast<float>(FlushBelow(x + feedback * filtered, kLineFlush)));
        line.advance();
        out[i * outCh + c] = static_cast<float>(dry * x + wet * filtered);
    }
    m_lfos.lfo[c] = lfo;
    m_lowPass[c] = state;
}

template <LfoShape Shape> void AmbrotFlangerDsp::runShape(const float* in, float* out, int frames, int c) {
    if (m_settings.shapeExponent != 1.0)
        run<Shape, true>(in, out, frames, c);
    else
        run<Shape, false>(in, out, frames, c);
}

void AmbrotFlangerDsp::process(const float* in, float* out, int frames) {
    for (int c = 0; c < m_outChannels; ++c) {
        if (m_settings.shape == LfoShape::Sine)
            runShape<LfoShape::Sine>(in, out, frames, c);
        else
            runShape<LfoShape::Triangle>(in, out, frames, c);
    }
}
