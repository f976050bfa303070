#include "filter_dsp.h"

#include <cmath>

#include "channel_map.h"
#include "biquad_pair.h"
#include "biquad_pair_chain.h"
#include "denormal.h"
#include "double_pair.h"
#include "fast_exp2_pair.h"
#include "filter_kernels.h"

namespace {

constexpr double kSectionFlush = 1e-12;
// Level and envelope decay geometrically in silence; far below any audible factor.
constexpr double kTrackFlush = 1e-30;
constexpr int kUpdateFrames = 4;
// Frames of a modulated run whose updates are made ahead (the designs of one chunk on the stack).
constexpr int kChunkFrames = 256;
constexpr int kChunkUpdates = kChunkFrames / kUpdateFrames + 1;

} // namespace

void FilterDsp::limitSimd(SimdLevel widest) {
    m_widestSimd = widest;
    m_wide = UsableSimdLevel(widest) >= SimdLevel::Avx2;
}

bool FilterDsp::prepare(double sampleRateHz, int inChannels, int outChannels) {
    (void)sampleRateHz; // the settings carry the rate
    m_inChannels = inChannels;
    m_outChannels = outChannels;
    clearHistories();
    limitSimd(m_widestSimd);
    m_streamed = false;
    m_fade.jump(0.0);
    m_prepared = true;
    return true;
}

void FilterDsp::clearHistories() {
    m_counter = kUpdateFrames;
    for (int c = 0; c < 2; ++c) {
        m_state[c][0] = m_state[c][1] = BiquadState{};
        m_level[c] = m_envelope[c] = 0.0;
    }
}

void FilterDsp::reset() {
    clearHistories();
    m_lfoPhase = 0.0;
    m_streamed = false;
    m_fade.jump(0.0);
    if (m_ride.rest()) configure(m_ride.target());
}

namespace {

// The same sections and sweep but for the values of its faders.
bool SameForm(const FilterSettings& a, const FilterSettings& b) {
    return a.mode == b.mode && a.poles == b.poles && a.lfoDest == b.lfoDest && a.lfoShape == b.lfoShape &&
           a.trackDest == b.trackDest;
}

} // namespace

FilterSettings Blend(const FilterSettings& from, const FilterSettings& to, double t) {
    FilterSettings s = to;
    s.wetGain = Between(from.wetGain, to.wetGain, t);
    s.dryGain = Between(from.dryGain, to.dryGain, t);
    s.frequencyHz = BetweenRatio(from.frequencyHz, to.frequencyHz, t);
    s.q = BetweenRatio(from.q, to.q, t);
    // Both ends hold the band bound, and so does every point between them (the bound is convex on
    // the ratio scales); held here against the rounding.
    if (filter::IsBand(s.mode)) s.q = std::fmax(s.q, filter::BandMinQ(s.frequencyHz, s.sampleRateHz));
    s.sectionCount =
        filter::DesignSections(s.mode, s.poles, s.frequencyHz, s.q, s.wetGain, s.sampleRateHz, s.sections);
    s.lfoAmountPercent = Between(from.lfoAmountPercent, to.lfoAmountPercent, t);
    s.trackAmountPercent = Between(from.trackAmountPercent, to.trackAmountPercent, t);
    s.lfoPeriod = Between(from.lfoPeriod, to.lfoPeriod, t);
    s.lfoHalfPeriod = s.lfoPeriod * 0.5;
    s.lfoPhaseOffset = Between(from.lfoPhaseOffset, to.lfoPhaseOffset, t);
    s.trackCoefficient = Between(from.trackCoefficient, to.trackCoefficient, t);
    return s;
}

bool Glides(const FilterSettings& from, const FilterSettings& to) {
    return SameForm(from, to) &&
           (from.wetGain != to.wetGain || from.dryGain != to.dryGain || from.frequencyHz != to.frequencyHz ||
            from.q != to.q || from.lfoAmountPercent != to.lfoAmountPercent ||
            from.trackAmountPercent != to.trackAmountPercent || from.lfoPeriod != to.lfoPeriod ||
            from.lfoPhaseOffset != to.lfoPhaseOffset || from.trackCoefficient != to.trackCoefficient);
}

void FilterDsp::configure(const FilterSettings& settings) {
    m_settings = m_ride.jump(settings);
    for (int c = 0; c < 2; ++c) {
        m_sections[c][0] = settings.sections[0];
        m_sections[c][1] = settings.sections[1];
    }
}

void FilterDsp::glideTo(const FilterSettings& settings) {
    const int frames = GlideFrames(kRideSeconds, settings.sampleRateHz);
    if (!m_streamed || SameForm(m_settings, settings)) {
        follow(m_ride.glide(settings, frames));
        return;
    }
    // The recursion of one form carried on under another's coefficients rings with what it held;
    // forms changed block after block drive it without bound. The new form starts from silence;
    // a form still fading from an earlier change stops.
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 2; ++k) {
            m_fadeSections[c][k] = m_sections[c][k];
            m_fadeState[c][k] = m_state[c][k];
            m_state[c][k] = BiquadState{};
        }
    m_fadeDry = m_settings.dryGain;
    m_fadeTwo = m_settings.sectionCount > 1;
    m_fade.jump(1.0);
    m_fade.moveTo(0.0, frames);
    configure(settings);
}

// The sweep's sections stay as it designed them: writing the static design on the frames between
// its updates would switch the recursion between two designs every frame, which is not stable
// (under a stream of program writes the output runs to infinity).
void FilterDsp::follow(const FilterSettings& settings) {
    m_settings = settings;
    if (settings.modulationActive) return;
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
        for (int k = 0; k < 2; ++k) {
            m_fadeSections[1][k] = m_fadeSections[0][k];
            m_fadeState[1][k] = m_fadeState[0][k];
        }
    }
    m_outChannels = outChannels;
}

namespace {

using V2 = DoublePair;

V2 Splat(double v) {
    return V2{v, v};
}

// The input level: level' = 0.95 level + 0.05 x^2, flushed below kTrackFlush. The level is never
// negative, so the flush is one compare; the recursion runs on the sums before the flush, a decayed
// sum whose flushed level is 0 giving +0 as 0.95 * 0 does, so that the chain from frame to frame is
// the product (beside the compare), a mask and the sum, and every flushed level is the same.
struct LevelRun {
    V2 sum; // the last sum before its flush (a flushed level is its own)
    V2 level() const { return reinterpret_cast<V2>(reinterpret_cast<DoublePairMask>(sum) & ~small()); }
    DoublePairMask small() const { return sum < V2{kTrackFlush, kTrackFlush}; }
    void step(V2 x) {
        const V2 decay = {0.95, 0.95}, rise = {0.05, 0.05};
        const V2 decayed = reinterpret_cast<V2>(reinterpret_cast<DoublePairMask>(decay * sum) & ~small());
        sum = decayed + rise * x * x;
    }
};

// A chunk's worth of zero exponents, for a destination nothing moves.
const V2 kNoExponents[kChunkUpdates] = {};

// Wrapped into [0, period) whatever the period was when the phase was reached (the LFO frequency
// may have been raised, or the stream restarted at another rate).
double WrapPhase(double ph, double period) {
    if (ph >= period) ph -= period;
    if (ph >= period) ph = std::fmod(ph, period);
    return ph;
}

} // namespace

void FilterDsp::lfoPhases(int updates, V2* phase) {
    const FilterSettings& s = m_settings;
    const double period = s.lfoPeriod;
    const double offset = m_outChannels > 1 ? s.lfoPhaseOffset : 0.0;
    double ph = m_lfoPhase;
    for (int u = 0; u < updates; ++u) {
        ph = WrapPhase(ph + kUpdateFrames, period);
        if (!(ph >= 0.0)) ph = 0.0;
        phase[u] = V2{ph, offset != 0.0 ? WrapPhase(ph + offset, period) : ph};
    }
    m_lfoPhase = ph;
}

void FilterDsp::exponents(const V2* levelAt, int updates, V2* freqExponent, V2* qExponent) {
    const FilterSettings& s = m_settings;
    // The factors 4^e of the LFO and the tracking, gathered per destination as exponents: one
    // exponential per destination and update.
    V2 lfoTerm[kChunkUpdates], trackTerm[kChunkUpdates];
    if (s.lfoDest != filter::kDestOff) {
        V2 ph[kChunkUpdates];
        lfoPhases(updates, ph);
        // filter::LfoValue lane by lane, the shape chosen once for the chunk.
        const double period = s.lfoPeriod, half = s.lfoHalfPeriod;
        const V2 periodV = Splat(period), halfV = Splat(half), one = Splat(1.0);
        V2* v = lfoTerm;
        switch (s.lfoShape) {
        case filter::kShapeRect:
            for (int u = 0; u < updates; ++u)
                v[u] = ph[u] <= halfV ? -one : one;
            break;
        case filter::kShapeSaw:
            for (int u = 0; u < updates; ++u)
                v[u] = 2.0 * ph[u] / periodV - 1.0;
            break;
        case filter::kShapeTriangle:
            for (int u = 0; u < updates; ++u) {
                const V2 t = ph[u] < halfV ? ph[u] : periodV - ph[u];
                v[u] = -1.0 + 2.0 * t / halfV;
            }
            break;
        default:
            for (int u = 0; u < updates; ++u)
                for (int lane = 0; lane < 2; ++lane)
                    v[u][lane] = filter::LfoValue(filter::kShapeSine, ph[u][lane], period, half);
            break;
        }
        for (int u = 0; u < updates; ++u)
            v[u] = s.lfoAmountPercent * v[u] * 0.01;
    }
    if (s.trackDest != filter::kDestOff) {
        const double k = s.trackCoefficient, rise = (1.0 - k) * 1.4;
        const bool stereo = m_outChannels > 1;
        V2 envelope = {m_envelope[0], stereo ? m_envelope[1] : m_envelope[0]};
        for (int u = 0; u < updates; ++u) {
            const V2 level = stereo ? levelAt[u] : Splat(levelAt[u][0]);
            envelope = FlushBelow(k * envelope + rise * level, kTrackFlush);
            // The percent value itself scales the exponent.
            trackTerm[u] = envelope * s.trackAmountPercent;
        }
        m_envelope[0] = envelope[0];
        if (stereo) m_envelope[1] = envelope[1];
    }
    using filter::kDestFrequency;
    using filter::kDestQ;
    const V2* fLfo = s.lfoDest == kDestFrequency ? lfoTerm : kNoExponents;
    const V2* qLfo = s.lfoDest == kDestQ ? lfoTerm : kNoExponents;
    const V2* fTrack = s.trackDest == kDestFrequency ? trackTerm : kNoExponents;
    const V2* qTrack = s.trackDest == kDestQ ? trackTerm : kNoExponents;
    for (int u = 0; u < updates; ++u) {
        freqExponent[u] = fLfo[u] + fTrack[u];
        qExponent[u] = qLfo[u] + qTrack[u];
    }
}

void FilterDsp::runChannels(const float* in, float* out, int frames) {
    if (m_settings.sectionCount > 1)
        run<true, false>(in, out, frames, nullptr, 0, 0, nullptr, 0, nullptr);
    else
        run<false, false>(in, out, frames, nullptr, 0, 0, nullptr, 0, nullptr);
}

namespace {

using SectionPair = BiquadSectionPair;
using HistoryPair = BiquadStatePair;

} // namespace

// Both channels lane by lane; with a mono output the second lane runs channel 0's sections on
// channel 0's input and is neither written out nor kept.
template <bool TwoSections, bool Ahead>
void FilterDsp::run(const float* in, float* out, int frames, const BiquadSectionPair (*table)[2], int first,
                    int updates, const float* ahead, int aheadFrames, DoublePair* aheadLevelAt) {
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
    // The sections' last sums before the flush (biquad_pair_chain.h).
    DoublePair z0 = h0.y1, z1 = h1.y1;
    // Frame first + u * kUpdateFrames takes the u-th design of the table.
    int next = updates > 0 ? first : frames;
    int u = 0;
    auto frame = [&](int i) {
        if (i == next) {
            s0 = table[u][0];
            if (TwoSections) s1 = table[u][1];
            next = ++u < updates ? next + kUpdateFrames : frames;
        }
        const float* f = in + i * inCh;
        const DoublePair x = {f[0], f[right]};
        DoublePair y = ProcessBiquadPairChained(s0, h0, z0, x, kSectionFlush);
        if (TwoSections) y = ProcessBiquadPairChained(s1, h1, z1, y, kSectionFlush);
        const DoublePair o = y + dry * x;
        // Channel 1 first: a mono output's one sample is channel 0's.
        out[i * outCh + outCh - 1] = static_cast<float>(o[1]);
        out[i * outCh] = static_cast<float>(o[0]);
    };
    int i = 0;
    if (Ahead) {
        // The next chunk's levels beside this chunk's samples (two independent recursions side by
        // side): its updates fall on the same frames of the chunk as this one's, so the level
        // before frame i is the next chunk's update's where frame i takes a design here.
        const int levelRight = inCh > 1 ? 1 : 0;
        LevelRun level{DoublePair{m_level[0], m_level[1]}};
        for (; i < aheadFrames; ++i) {
            if (i == next) aheadLevelAt[u] = level.level();
            frame(i);
            const float* a = ahead + i * inCh;
            level.step(DoublePair{a[0], a[levelRight]});
        }
        const DoublePair last = level.level();
        m_level[0] = last[0];
        m_level[1] = last[1];
    }
    for (; i < frames; ++i)
        frame(i);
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
    if (!m_fade.moving()) return;
    double fading = 0.0;
    for (int c = 0; c < m_outChannels; ++c)
        for (const BiquadState& st : m_fadeState[c])
            fading += st.x1 + st.x2 + st.y1 + st.y2;
    if (!std::isfinite(fading)) m_fade.jump(0.0);
}

void FilterDsp::fadeOutgoing(const float* in, float* out, int frames) {
    const int inCh = m_inChannels, outCh = m_outChannels;
    for (int i = 0; i < frames && m_fade.moving(); ++i) {
        const double share = m_fade.value();
        for (int c = 0; c < outCh; ++c) {
            const double x = in[i * inCh + InputChannelOf(c, inCh)];
            double y = ProcessBiquad(m_fadeSections[c][0], m_fadeState[c][0], x, kSectionFlush);
            if (m_fadeTwo) y = ProcessBiquad(m_fadeSections[c][1], m_fadeState[c][1], y, kSectionFlush);
            float& o = out[i * outCh + c];
            o = static_cast<float>((1.0 - share) * o + share * (y + m_fadeDry * x));
        }
        m_fade.advance(1);
    }
}

void FilterDsp::process(const float* in, float* out, int frames) {
    m_streamed = true;
    m_ride.run(
        frames, [this](const FilterSettings& s) { follow(s); },
        [&](int first, int n) {
            processBlock(in ? in + first * m_inChannels : nullptr, out + first * m_outChannels, n);
        });
}

void FilterDsp::processBlock(const float* in, float* out, int frames) {
    if (!in || frames <= 0) return;
    if (!m_settings.modulationActive)
        runChannels(in, out, frames);
    else
        processModulated(in, out, frames);
    if (m_fade.moving()) fadeOutgoing(in, out, frames);
    recoverChannels();
}

void FilterDsp::levels(const float* in, int frames, int first, int updates, DoublePair* levelAt) {
    const int right = m_inChannels > 1 ? 1 : 0;
    LevelRun level{DoublePair{m_level[0], m_level[1]}};
    int i = 0;
    for (int u = 0; u <= updates; ++u) {
        const int end = u < updates ? first + u * kUpdateFrames : frames;
        for (; i < end; ++i) {
            const float* frame = in + i * m_inChannels;
            level.step(DoublePair{frame[0], frame[right]});
        }
        if (u < updates) levelAt[u] = level.level();
    }
    const DoublePair last = level.level();
    m_level[0] = last[0];
    m_level[1] = last[1];
}

void FilterDsp::processModulated(const float* in, float* out, int frames) {
    const FilterSettings& st = m_settings;
    const bool track = st.trackDest != filter::kDestOff;
    const bool two = st.sectionCount > 1;
    const bool band = filter::IsBand(st.mode);
    const bool moveF = st.lfoDest == filter::kDestFrequency || st.trackDest == filter::kDestFrequency;
    const bool moveQ = st.lfoDest == filter::kDestQ || st.trackDest == filter::kDestQ;
    const int inCh = m_inChannels;
    const int outCh = m_outChannels;
    BiquadSectionPair table[kChunkUpdates][2];
    // The levels before each update of this chunk and of the next.
    V2 levelAt[2][kChunkUpdates];
    V2 frequencyAt[kChunkUpdates], qAt[kChunkUpdates];
    int current = 0;
    for (int done = 0; done < frames;) {
        const int n = frames - done < kChunkFrames ? frames - done : kChunkFrames;
        const float* chunkIn = in + done * inCh;
        // The chunk's updates fall on frame `first` and every kUpdateFrames after it (the count
        // reaching 0 before the frame). A whole chunk is whole updates long: the next chunk's fall
        // on the same frames.
        static_assert(kChunkFrames % kUpdateFrames == 0, "chunks of whole update periods");
        const int first = m_counter - 1;
        const int updates = first < n ? (n - 1 - first) / kUpdateFrames + 1 : 0;
        m_counter =
            updates ? kUpdateFrames - (n - 1 - (first + (updates - 1) * kUpdateFrames)) : m_counter - n;
        // First the levels, which follow the input alone: each update sees the levels of the
        // frames before it, both channels lane by lane. The block's first chunk runs them here,
        // each chunk after it beside the samples of the chunk before.
        if (track && done == 0) levels(chunkIn, n, first, updates, levelAt[current]);
        // Then the designs, ahead of the chunk's samples: the exponents (the LFO's and the
        // envelopes' steps), the factors 4^e = 2^(2 e), the sections, each stage over all updates
        // of the chunk at once and both channels lane by lane, so that the updates overlap.
        exponents(levelAt[current], updates, frequencyAt, qAt);
        // Where the processor has AVX2, the low-pass and high-pass factors and designs two updates
        // at a time, lane by lane the same operations; the two-lane stages take the rest.
        const int wide =
            m_wide && !band ? filter::DesignWide(st, moveF, moveQ, frequencyAt, qAt, updates, table) : 0;
        for (int u = wide; u < updates; ++u) {
            frequencyAt[u] = moveF ? st.frequencyHz * FastExp2(2.0 * frequencyAt[u]) : Splat(st.frequencyHz);
            qAt[u] = moveQ ? st.q * FastExp2(2.0 * qAt[u]) : Splat(st.q);
        }
        if (!band) {
            filter::DesignLowHighModulated(st, frequencyAt + wide, qAt + wide, updates - wide, table + wide);
        } else {
            for (int u = 0; u < updates; ++u) {
                BiquadSection lane[2][2];
                filter::DesignModulated(st, frequencyAt[u][0], qAt[u][0], lane[0]);
                if (outCh > 1)
                    filter::DesignModulated(st, frequencyAt[u][1], qAt[u][1], lane[1]);
                else
                    lane[1][0] = lane[0][0], lane[1][1] = lane[0][1];
                table[u][0] = PairOf(lane[0][0], lane[1][0]);
                table[u][1] = PairOf(lane[0][1], lane[1][1]);
            }
        }
        float* chunkOut = out + done * outCh;
        const int rest = frames - done - n;
        const int ahead = rest < kChunkFrames ? rest : kChunkFrames;
        const float* aheadIn = chunkIn + n * inCh;
        V2* aheadLevelAt = levelAt[current ^ 1];
        if (track && ahead > 0) {
            if (two)
                run<true, true>(chunkIn, chunkOut, n, table, first, updates, aheadIn, ahead, aheadLevelAt);
            else
                run<false, true>(chunkIn, chunkOut, n, table, first, updates, aheadIn, ahead, aheadLevelAt);
        } else {
            if (two)
                run<true, false>(chunkIn, chunkOut, n, table, first, updates, nullptr, 0, nullptr);
            else
                run<false, false>(chunkIn, chunkOut, n, table, first, updates, nullptr, 0, nullptr);
        }
        current ^= 1;
        done += n;
    }
}
