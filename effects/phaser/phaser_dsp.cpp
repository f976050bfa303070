#include "phaser_dsp.h"

void PhaserDsp::limitSimd(SimdLevel widest) {
    m_widestSimd = widest;
    m_simdLevel = WidestBuild(widest, {SimdLevel::Baseline, SimdLevel::Avx2, SimdLevel::Avx512});
}

bool PhaserDsp::prepare(double sampleRateHz, int inChannels, int outChannels) {
    m_settings = Derive(PhaserProgram{}, sampleRateHz);
    m_inChannels = inChannels;
    m_outChannels = outChannels;
    limitSimd(m_widestSimd);
    reset();
    m_prepared = true;
    return true;
}

void PhaserDsp::reset() {
    m_counter = 1;
    for (Lfo& lfo : m_lfo)
        lfo = Lfo{};
    for (auto& channel : m_state)
        for (BiquadState& st : channel)
            st = BiquadState{};
    restGlide();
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

void PhaserDsp::use(const PhaserSettings& settings) {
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

int PhaserDsp::advanceChunk(int first, int frames, double (*freqExponent)[2], double (*notchExponent)[2]) {
    // Each channel's LFO on its own (the two never meet), its record and the settings it reads held
    // in locals, which the tables written never alias, so the loop keeps them in registers. One
    // update: the phase advanced and wrapped (the depths turned over at the triangle's and the
    // sine's wrap), then the value the depths scale.
    const int shape = m_settings.shape;
    const double increment = m_settings.lfoIncrement;
    const double bound = phaser::PhaseBound(shape), span = phaser::PhaseSpan(shape);
    const double freqIntensity = m_settings.freqIntensity, notchIntensity = m_settings.notchIntensity;
    int updates = 0;
    for (int c = 0; c < m_outChannels; ++c) {
        double phase = m_lfo[c].phase;
        int direction = m_lfo[c].direction;
        double freqDepth = m_lfo[c].freqDepth, notchDepth = m_lfo[c].notchDepth;
        updates = 0;
        for (int k = first; k < frames; k += phaser::kUpdateFrames, ++updates) {
            phase += increment;
            if (phase >= bound) {
                phase -= span;
                if (shape != phaser::kShapeSaw) {
                    direction = 1 - direction;
                    // As setDepths.
                    const double sign = direction ? -1.0 : 1.0;
                    freqDepth = sign * freqIntensity;
                    notchDepth = sign * notchIntensity;
                }
            }
            const double v = shape == phaser::kShapeSine ? phaser::SinePoly(phase) : phase;
            freqExponent[updates][c] = v * freqDepth;
            notchExponent[updates][c] = v * notchDepth;
        }
        m_lfo[c].phase = phase;
        m_lfo[c].direction = direction;
        m_lfo[c].freqDepth = freqDepth;
        m_lfo[c].notchDepth = notchDepth;
    }
    // A mono output's second lane repeats channel 0.
    if (m_outChannels == 1)
        for (int u = 0; u < updates; ++u) {
            freqExponent[u][1] = freqExponent[u][0];
            notchExponent[u][1] = notchExponent[u][0];
        }
    return updates;
}
