#include "filter_dsp.h"

#include <cmath>

#include "channel_map.h"
#include "biquad_pair.h"
#include "denormal.h"
#include "double_pair.h"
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

void FilterDsp::exponents(int c, double level, double* freqExponent, double* qExponent) {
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
        m_envelope[c] = FlushBelow(k * m_envelope[c] + (1.0 - k) * 1.4 * level, kTrackFlush);
        // The percent value itself scales the exponent.
        exponent[s.trackDest] += m_envelope[c] * s.trackAmountPercent;
    }
    *freqExponent = exponent[filter::kDestFrequency];
    *qExponent = exponent[filter::kDestQ];
}

void FilterDsp::runChannels(const float* in, float* out, int frames) {
    if (m_settings.sectionCount > 1)
        run<true>(in, out, frames, nullptr, 0, 0);
    else
        run<false>(in, out, frames, nullptr, 0, 0);
}

namespace {

using SectionPair = BiquadSectionPair;
using HistoryPair = BiquadStatePair;

} // namespace

// Both channels lane by lane; with a mono output the second lane runs channel 0's sections on
// channel 0's input and is neither written out nor kept.
template <bool TwoSections>
void FilterDsp::run(const float* in, float* out, int frames, const BiquadSection (*table)[2][2], int first,
                    int updates) {
    const int outCh = m_outChannels;
    const int inCh = m_inChannels;
    const int right = outCh > 1 ? InputChannelOf(1, inCh) : 0;
    const int second = outCh > 1 ? 1 : 0; // the channel whose sections and history lane 1 runs
    const DoublePair dry = {m_settings.dryGain, m_settings.dryGain};
    // The channels' sections and histories in locals for the run.
    SectionPair s0 = PairOf(m_sections[0][0], m_sections[second][0]);
    SectionPair s1 = PairOf(m_sections[0][1], m_sections[second][1]);
    HistoryPair h0 = PairOf(m_state[0][0], m_state[second][0]);
    HistoryPair h1 = PairOf(m_state[0][1], m_state[second][1]);
    // Frame first + u * kUpdateFrames takes the u-th design of the table.
    int next = updates > 0 ? first : frames;
    for (int u = 0, i = 0; i < frames; ++i) {
        if (i == next) {
            s0 = PairOf(table[u][0][0], table[u][second][0]);
            s1 = PairOf(table[u][0][1], table[u][second][1]);
            next = ++u < updates ? next + kUpdateFrames : frames;
        }
        const float* frame = in + i * inCh;
        const DoublePair x = {frame[0], frame[right]};
        DoublePair y = ProcessBiquadPair(s0, h0, x, kSectionFlush);
        if (TwoSections) y = ProcessBiquadPair(s1, h1, y, kSectionFlush);
        const DoublePair o = y + dry * x;
        // Channel 1 first: a mono output's one sample is channel 0's.
        out[i * outCh + outCh - 1] = static_cast<float>(o[1]);
        out[i * outCh] = static_cast<float>(o[0]);
    }
    for (int c = 0; c < outCh; ++c) {
        m_sections[c][0] = LaneOf(s0, c);
        m_sections[c][1] = LaneOf(s1, c);
        m_state[c][0] = LaneOf(h0, c);
        m_state[c][1] = LaneOf(h1, c);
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
    // Channel 1's level follows the input channel it reads (a mono output keeps it unused).
    const int right = inCh > 1 ? 1 : 0;
    const DoublePair decay = {0.95, 0.95}, rise = {0.05, 0.05};
    BiquadSection table[kChunkUpdates][2][2];
    DoublePair levelAt[kChunkUpdates];
    double frequencyAt[kChunkUpdates][2], qAt[kChunkUpdates][2];
    for (int done = 0; done < frames;) {
        const int n = frames - done < kChunkFrames ? frames - done : kChunkFrames;
        const float* chunkIn = in + done * inCh;
        // The chunk's updates fall on frame `first` and every kUpdateFrames after it (the count
        // reaching 0 before the frame).
        const int first = m_counter - 1;
        const int updates = first < n ? (n - 1 - first) / kUpdateFrames + 1 : 0;
        m_counter =
            updates ? kUpdateFrames - (n - 1 - (first + (updates - 1) * kUpdateFrames)) : m_counter - n;
        // First the levels, which follow the input alone: each update sees the levels of the
        // frames before it. Both channels lane by lane.
        DoublePair level = {m_level[0], m_level[1]};
        if (track) {
            int i = 0;
            for (int u = 0; u <= updates; ++u) {
                const int end = u < updates ? first + u * kUpdateFrames : n;
                for (; i < end; ++i) {
                    const float* frame = chunkIn + i * inCh;
                    const DoublePair x = {frame[0], frame[right]};
                    level = FlushBelow(decay * level + rise * x * x, kTrackFlush);
                }
                if (u < updates) levelAt[u] = level;
            }
            m_level[0] = level[0];
            m_level[1] = level[1];
        } else {
            for (int u = 0; u < updates; ++u)
                levelAt[u] = level;
        }
        // Then the designs, ahead of the chunk's samples: the exponents (the LFO's and the
        // envelopes' steps), the factors 4^e = 2^(2 e), the sections, each stage over all updates
        // of the chunk at once, so that the updates overlap.
        const FilterSettings& st = m_settings;
        for (int u = 0; u < updates; ++u)
            for (int c = 0; c < outCh; ++c)
                exponents(c, levelAt[u][c], &frequencyAt[u][c], &qAt[u][c]);
        for (int u = 0; u < updates; ++u)
            for (int c = 0; c < outCh; ++c) {
                const double ef = frequencyAt[u][c], eq = qAt[u][c];
                frequencyAt[u][c] = ef != 0.0 ? st.frequencyHz * FastExp2(2.0 * ef) : st.frequencyHz;
                qAt[u][c] = eq != 0.0 ? st.q * FastExp2(2.0 * eq) : st.q;
            }
        for (int u = 0; u < updates; ++u)
            for (int c = 0; c < outCh; ++c)
                filter::DesignModulated(st, frequencyAt[u][c], qAt[u][c], table[u][c]);
        if (two)
            run<true>(chunkIn, out + done * outCh, n, table, first, updates);
        else
            run<false>(chunkIn, out + done * outCh, n, table, first, updates);
        done += n;
    }
}
