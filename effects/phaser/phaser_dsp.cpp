#include "phaser_dsp.h"

#include <cmath>

#include "allpass.h"

namespace {

constexpr double kSectionFlush = 1e-12;

} // namespace

bool PhaserDsp::prepare(double sampleRateHz, int inChannels, int outChannels) {
    m_settings = Derive(PhaserProgram{}, sampleRateHz);
    m_inChannels = inChannels;
    m_outChannels = outChannels;
    m_counter = 1;
    for (Lfo& lfo : m_lfo)
        lfo = Lfo{};
    for (auto& channel : m_state)
        for (BiquadState& st : channel)
            st = BiquadState{};
    m_prepared = true;
    return true;
}

void PhaserDsp::setDepths(Lfo& lfo) const {
    const double sign = lfo.direction ? -1.0 : 1.0;
    lfo.freqDepth = sign * m_settings.freqIntensity;
    lfo.notchDepth = sign * m_settings.notchIntensity;
}

void PhaserDsp::alignChannel1() {
    const Lfo& left = m_lfo[0];
    Lfo& right = m_lfo[1];
    const int shape = m_settings.shape;
    right.phase = left.phase + m_settings.channelOffset;
    if (right.phase >= phaser::PhaseBound(shape)) {
        right.phase -= phaser::PhaseSpan(shape);
        // The saw's depths do not turn over at its wrap: channel 1 keeps its own direction.
        if (shape != phaser::kShapeSaw) right.direction = 1 - left.direction;
    } else if (shape != phaser::kShapeSaw) {
        right.direction = left.direction;
    }
    setDepths(right);
}

void PhaserDsp::configure(const PhaserSettings& settings) {
    // Sections that join the cascade start from silence, not from what they held when they last
    // ran; the others keep their states.
    for (int s = m_settings.sectionCount; s < settings.sectionCount; ++s)
        m_state[0][s] = m_state[1][s] = BiquadState{};
    m_settings = settings;
    setDepths(m_lfo[0]);
    alignChannel1();
}

void PhaserDsp::setOutChannels(int outChannels) {
    if (outChannels < 1 || outChannels > 2 || outChannels == m_outChannels) return;
    if (outChannels == 2) {
        alignChannel1();
        m_lfo[1].section = m_lfo[0].section;
        for (int s = 0; s < phaser::kMaxSections; ++s)
            m_state[1][s] = m_state[0][s];
    }
    m_outChannels = outChannels;
}

void PhaserDsp::sweep(Lfo& lfo) const {
    const int shape = m_settings.shape;
    lfo.phase += m_settings.lfoIncrement;
    if (lfo.phase >= phaser::PhaseBound(shape)) {
        lfo.phase -= phaser::PhaseSpan(shape);
        if (shape != phaser::kShapeSaw) {
            lfo.direction = 1 - lfo.direction;
            setDepths(lfo);
        }
    }
    const double v = shape == phaser::kShapeSine ? phaser::SinePoly(lfo.phase) : lfo.phase;
    double f = m_settings.frequencyHz * phaser::Exp4Poly(v * lfo.freqDepth);
    // Below about 14.3 kHz the two-octave sweep of the highest centre would reach fs / 2, where
    // the tangent turns over and the sections become unstable.
    if (f > m_settings.maxFrequencyHz) f = m_settings.maxFrequencyHz;
    const double width = m_settings.baseWidth * phaser::Exp10Poly(v * lfo.notchDepth);
    lfo.section = DesignAllpass2(std::tan(f * m_settings.angleFactor), width);
}

void PhaserDsp::process(const float* in, float* out, int frames) {
    const int outCh = m_outChannels;
    const int inCh = m_inChannels;
    const int sections = m_settings.sectionCount;
    const double dry = m_settings.dryGain;
    const double wet = m_settings.wetGain;
    int counter = m_counter;
    for (int c = 0; c < outCh; ++c) {
        // The channels are independent; each runs through the whole block with its own LFO and
        // the same update frames.
        Lfo& lfo = m_lfo[c];
        BiquadState* st = m_state[c];
        const int inOffset = inCh == 1 ? 0 : c;
        counter = m_counter;
        for (int i = 0; i < frames; ++i) {
            if (--counter == 0) {
                counter = phaser::kUpdateFrames;
                sweep(lfo);
            }
            const double x = in ? in[i * inCh + inOffset] : 0.0;
            double y = x;
            for (int s = 0; s < sections; ++s)
                y = ProcessBiquad(lfo.section, st[s], y, kSectionFlush);
            out[i * outCh + c] = static_cast<float>(dry * x + wet * y);
        }
    }
    m_counter = counter;
}
