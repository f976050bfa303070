#include "filter_dsp.h"

#include <cmath>

#include "denormal.h"
#include "fast_exp2.h"

namespace {

constexpr double kSectionFlush = 1e-12;
// Level and envelope decay geometrically in silence; far below any audible factor.
constexpr double kTrackFlush = 1e-30;
constexpr int kUpdateFrames = 4;
// Frames of a modulated run whose updates are made ahead (the designs of one chunk on the stack).
constexpr int kChunkFrames = 256;
constexpr int kChunkUpdates = kChunkFrames / kUpdateFrames + 1;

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

void FilterDsp::modulate(int c, BiquadSection out[2]) {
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
    // 4^e = 2^(2 e).
    if (exponent[filter::kDestFrequency] != 0.0) f *= FastExp2(2.0 * exponent[filter::kDestFrequency]);
    if (exponent[filter::kDestQ] != 0.0) q *= FastExp2(2.0 * exponent[filter::kDestQ]);
    filter::DesignModulated(s, f, q, out);
}

void FilterDsp::runChannels(const float* in, float* out, int frames) {
    if (m_settings.sectionCount > 1)
        run<true>(in, out, frames, nullptr, 0, 0);
    else
        run<false>(in, out, frames, nullptr, 0, 0);
}

template <bool TwoSections>
void FilterDsp::run(const float* in, float* out, int frames, const BiquadSection (*table)[2][2], int first,
                    int updates) {
    const int outCh = m_outChannels;
    const int inCh = m_inChannels;
    const double dry = m_settings.dryGain;
    for (int c = 0; c < outCh; ++c) {
        // The channel's sections and history in locals for the run.
        BiquadSection s0 = m_sections[c][0], s1 = m_sections[c][1];
        BiquadState h0 = m_state[c][0], h1 = m_state[c][1];
        const float* src = in + (c < inCh ? c : inCh - 1);
        float* dst = out + c;
        // Frame first + u * kUpdateFrames takes the u-th design of the table.
        int next = updates > 0 ? first : frames;
        for (int u = 0, i = 0; i < frames; ++i) {
            if (i == next) {
                s0 = table[u][c][0];
                s1 = table[u][c][1];
                next = ++u < updates ? next + kUpdateFrames : frames;
            }
            const double x = src[i * inCh];
            double y = ProcessBiquad(s0, h0, x, kSectionFlush);
            if (TwoSections) y = ProcessBiquad(s1, h1, y, kSectionFlush);
            dst[i * outCh] = static_cast<float>(y + dry * x);
        }
        m_sections[c][0] = s0;
        m_sections[c][1] = s1;
        m_state[c][0] = h0;
        m_state[c][1] = h1;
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
        runChannels(in, out, frames);
    else
        processModulated(in, out, frames);
    recoverChannels();
}

void FilterDsp::processModulated(const float* in, float* out, int frames) {
    const bool track = m_settings.trackDest != filter::kDestOff;
    const bool two = m_settings.sectionCount > 1;
    const int inCh = m_inChannels;
    const int outCh = m_outChannels;
    BiquadSection table[kChunkUpdates][2][2];
    for (int done = 0; done < frames;) {
        const int n = frames - done < kChunkFrames ? frames - done : kChunkFrames;
        const float* chunkIn = in + done * inCh;
        // First the chunk's updates, ahead of its samples: the level follows the input alone, and
        // each update (m_counter reaching 0, before its frame) sees the level of the frames before.
        int first = -1, updates = 0;
        // Channel 1's level follows the input channel it reads (a mono output keeps it unused).
        const int right = inCh > 1 ? 1 : 0;
        double level0 = m_level[0], level1 = m_level[1];
        for (int i = 0; i < n; ++i) {
            if (--m_counter == 0) {
                m_counter = kUpdateFrames;
                if (first < 0) first = i;
                for (int c = 0; c < outCh; ++c)
                    modulate(c, table[updates][c]);
                ++updates;
            }
            if (track) {
                const float* frame = chunkIn + i * inCh;
                const double x0 = frame[0], x1 = frame[right];
                level0 = FlushBelow(0.95 * level0 + 0.05 * x0 * x0, kTrackFlush);
                level1 = FlushBelow(0.95 * level1 + 0.05 * x1 * x1, kTrackFlush);
                // modulate() reads the levels of the frames before.
                m_level[0] = level0;
                m_level[1] = level1;
            }
        }
        if (two)
            run<true>(chunkIn, out + done * outCh, n, table, first, updates);
        else
            run<false>(chunkIn, out + done * outCh, n, table, first, updates);
        done += n;
    }
}
