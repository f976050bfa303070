#include "filter_dsp.h"

#include <cmath>

#include "denormal.h"

namespace {

constexpr double kSectionFlush = 1e-12;
// Level and envelope decay geometrically in silence; far below any audible factor.
constexpr double kTrackFlush = 1e-30;
constexpr int kUpdateFrames = 4;
constexpr double kLn4 = 1.38629436111989061883;

} // namespace

bool FilterDsp::prepare(double sampleRateHz, int inChannels, int outChannels) {
    (void)sampleRateHz; // the settings carry the rate
    m_inChannels = inChannels;
    m_outChannels = outChannels;
    m_counter = kUpdateFrames;
    for (int c = 0; c < 2; ++c) {
        m_state[c][0] = m_state[c][1] = BiquadState{};
        m_level[c] = m_envelope[c] = 0.0;
    }
    m_prepared = true;
    return true;
}

void FilterDsp::configure(const FilterSettings& settings) {
    m_settings = settings;
    for (int c = 0; c < 2; ++c) {
        m_sections[c][0] = settings.sections[0];
        m_sections[c][1] = settings.sections[1];
    }
}

void FilterDsp::setOutChannels(int outChannels) {
    if (outChannels < 1 || outChannels > 2 || outChannels == m_outChannels) return;
    if (outChannels == 2 && m_outChannels == 1) {
        for (int k = 0; k < 2; ++k) {
            m_sections[1][k] = m_sections[0][k];
            m_state[1][k] = m_state[0][k];
        }
        m_level[1] = m_level[0];
        m_envelope[1] = m_envelope[0];
    }
    m_outChannels = outChannels;
}

void FilterDsp::modulate(int c) {
    const FilterSettings& s = m_settings;
    // The factors 4^e of the LFO and the tracking, gathered per destination as exponents: one
    // exponential per destination and update.
    double exponent[3] = {0.0, 0.0, 0.0}; // by destination: off, frequency, Q
    if (s.lfoDest != filter::kDestOff) {
        const double period = s.lfoPeriod;
        double ph;
        if (c == 0) {
            // Wrapped into [0, period) whatever the period was when the phase was reached (the LFO
            // frequency may have been raised, or the stream restarted at another rate).
            m_lfoPhase += kUpdateFrames;
            if (m_lfoPhase >= period) m_lfoPhase -= period;
            if (m_lfoPhase >= period) m_lfoPhase = std::fmod(m_lfoPhase, period);
            if (!(m_lfoPhase >= 0.0)) m_lfoPhase = 0.0;
            ph = m_lfoPhase;
        } else {
            ph = m_lfoPhase + s.lfoPhaseOffset;
            if (ph >= period) ph -= period;
            if (ph >= period) ph = std::fmod(ph, period);
        }
        exponent[s.lfoDest] +=
            s.lfoAmountPercent * filter::LfoValue(s.lfoShape, ph, period, s.lfoHalfPeriod) * 0.01;
    }
    if (s.trackDest != filter::kDestOff) {
        const double k = s.trackCoefficient;
        m_envelope[c] = FlushBelow(k * m_envelope[c] + (1.0 - k) * 1.4 * m_level[c], kTrackFlush);
        // The percent value itself scales the exponent.
        exponent[s.trackDest] += m_envelope[c] * s.trackAmountPercent;
    }
    double f = s.frequencyHz;
    double q = s.q;
    if (exponent[filter::kDestFrequency] != 0.0) f *= std::exp(exponent[filter::kDestFrequency] * kLn4);
    if (exponent[filter::kDestQ] != 0.0) q *= std::exp(exponent[filter::kDestQ] * kLn4);
    filter::DesignModulated(s, f, q, m_sections[c]);
}

void FilterDsp::runChannels(const float* in, float* out, int frames, bool track) {
    const bool two = m_settings.sectionCount > 1;
    if (track)
        two ? run<true, true>(in, out, frames) : run<true, false>(in, out, frames);
    else
        two ? run<false, true>(in, out, frames) : run<false, false>(in, out, frames);
}

template <bool Track, bool TwoSections> void FilterDsp::run(const float* in, float* out, int frames) {
    const int outCh = m_outChannels;
    const int inCh = m_inChannels;
    const double dry = m_settings.dryGain;
    for (int c = 0; c < outCh; ++c) {
        // The channel's sections, history and level in locals for the run.
        const BiquadSection s0 = m_sections[c][0], s1 = m_sections[c][1];
        BiquadState h0 = m_state[c][0], h1 = m_state[c][1];
        double level = m_level[c];
        const float* src = in + (c < inCh ? c : inCh - 1);
        float* dst = out + c;
        for (int i = 0; i < frames; ++i) {
            const double x = src[i * inCh];
            if (Track) level = FlushBelow(0.95 * level + 0.05 * x * x, kTrackFlush);
            double y = ProcessBiquad(s0, h0, x, kSectionFlush);
            if (TwoSections) y = ProcessBiquad(s1, h1, y, kSectionFlush);
            dst[i * outCh] = static_cast<float>(y + dry * x);
        }
        m_state[c][0] = h0;
        m_state[c][1] = h1;
        m_level[c] = level;
    }
}

void FilterDsp::recoverChannels() {
    for (int c = 0; c < m_outChannels; ++c) {
        double sum = m_level[c] + m_envelope[c];
        for (const BiquadState& st : m_state[c])
            sum += st.x1 + st.x2 + st.y1 + st.y2;
        if (std::isfinite(sum)) continue;
        m_state[c][0] = m_state[c][1] = BiquadState{};
        m_level[c] = m_envelope[c] = 0.0;
    }
}

void FilterDsp::process(const float* in, float* out, int frames) {
    if (!in || frames <= 0) return;
    if (!m_settings.modulationActive)
        runChannels(in, out, frames, false);
    else
        processModulated(in, out, frames);
    recoverChannels();
}

void FilterDsp::processModulated(const float* in, float* out, int frames) {
    const bool track = m_settings.trackDest != filter::kDestOff;
    // m_counter: frames left until the one whose count reaches 0 and that is designed anew first;
    // the frames in between run on the sections as they are.
    for (int i = 0; i < frames;) {
        if (m_counter <= 1) {
            for (int c = 0; c < m_outChannels; ++c)
                modulate(c);
            m_counter = kUpdateFrames + 1;
        }
        const int run = m_counter - 1 < frames - i ? m_counter - 1 : frames - i;
        runChannels(in + i * m_inChannels, out + i * m_outChannels, run, track);
        m_counter -= run;
        i += run;
    }
}
