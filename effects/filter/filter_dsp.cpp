#include "filter_dsp.h"

#include <cmath>

#include "denormal.h"

namespace {

constexpr double kSectionFlush = 1e-12;
// Level and envelope decay geometrically in silence; far below any audible factor.
constexpr double kTrackFlush = 1e-30;
constexpr int kUpdateFrames = 4;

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
    double f = s.frequencyHz;
    double q = s.q;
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
        const double m = std::pow(4.0, s.lfoAmountPercent *
                                           filter::LfoValue(s.lfoShape, ph, period, s.lfoHalfPeriod) * 0.01);
        if (s.lfoDest == filter::kDestFrequency)
            f *= m;
        else
            q *= m;
    }
    if (s.trackDest != filter::kDestOff) {
        const double k = s.trackCoefficient;
        m_envelope[c] = FlushBelow(k * m_envelope[c] + (1.0 - k) * 1.4 * m_level[c], kTrackFlush);
        const double mt = std::pow(4.0, m_envelope[c] * s.trackAmountPercent);
        if (s.trackDest == filter::kDestFrequency)
            f *= mt;
        else
            q *= mt;
    }
    filter::DesignModulated(s, f, q, m_sections[c]);
}

void FilterDsp::processStatic(const float* in, float* out, int frames) {
    const int outCh = m_outChannels;
    const int inCh = m_inChannels;
    const int sections = m_settings.sectionCount;
    const double dry = m_settings.dryGain;
    for (int c = 0; c < outCh; ++c) {
        const BiquadSection* sec = m_sections[c];
        BiquadState* st = m_state[c];
        const float* src = in + (c < inCh ? c : inCh - 1);
        float* dst = out + c;
        if (sections == 1) {
            for (int i = 0; i < frames; ++i) {
                const double x = src[i * inCh];
                dst[i * outCh] = static_cast<float>(ProcessBiquad(sec[0], st[0], x, kSectionFlush) + dry * x);
            }
        } else {
            for (int i = 0; i < frames; ++i) {
                const double x = src[i * inCh];
                const double y = ProcessBiquad(sec[1], st[1], ProcessBiquad(sec[0], st[0], x, kSectionFlush),
                                               kSectionFlush);
                dst[i * outCh] = static_cast<float>(y + dry * x);
            }
        }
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
        processStatic(in, out, frames);
    else
        processModulated(in, out, frames);
    recoverChannels();
}

void FilterDsp::processModulated(const float* in, float* out, int frames) {
    const int outCh = m_outChannels;
    const int inCh = m_inChannels;
    const int sections = m_settings.sectionCount;
    const double dry = m_settings.dryGain;
    const bool track = m_settings.trackDest != filter::kDestOff;
    for (int i = 0; i < frames; ++i) {
        if (--m_counter == 0) {
            m_counter = kUpdateFrames;
            for (int c = 0; c < outCh; ++c)
                modulate(c);
        }
        for (int c = 0; c < outCh; ++c) {
            const double x = in[i * inCh + (c < inCh ? c : inCh - 1)];
            if (track) m_level[c] = FlushBelow(0.95 * m_level[c] + 0.05 * x * x, kTrackFlush);
            double y = x;
            for (int k = 0; k < sections; ++k)
                y = ProcessBiquad(m_sections[c][k], m_state[c][k], y, kSectionFlush);
            out[i * outCh + c] = static_cast<float>(y + dry * x);
        }
    }
}
