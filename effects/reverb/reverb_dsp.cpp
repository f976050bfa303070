#include "reverb_dsp.h"

#include "schroeder_allpass.h"
#include "denormal.h"

namespace {

constexpr double kLineFlush = 1e-9;
constexpr double kSectionFlush = 1e-12;

} // namespace

bool ReverbDsp::prepare(double sampleRateHz, int inChannels, int outChannels) {
    release();
    const reverb::LineLengths n = reverb::LinesFor(sampleRateHz > 0.0 ? sampleRateHz : 44100.0);
    bool ok = true;
    for (int c = 0; c < 2; ++c)
        ok = ok && m_early[c].allocate(n.early) && m_diffuser[c].allocate(n.diffuser) &&
             m_cross[c].allocate(n.crossFeed);
    for (DelayLine& line : m_comb)
        ok = ok && line.allocate(n.comb);
    if (!ok) {
        release();
        return false;
    }
    m_inChannels = inChannels;
    m_outChannels = outChannels;
    m_feed = BiquadState{};
    for (int k = 0; k < reverb::kCombs; ++k)
        m_bass[k] = m_treble[k] = BiquadState{};
    m_output[0] = m_output[1] = BiquadState{};
    m_tail.arm(0);
    return true;
}

void ReverbDsp::release() {
    for (int c = 0; c < 2; ++c) {
        m_early[c].release();
        m_diffuser[c].release();
        m_cross[c].release();
    }
    for (DelayLine& line : m_comb)
        line.release();
}

void ReverbDsp::configure(const ReverbSettings& settings) {
    m_settings = settings;
    // The lines were sized for the rate given to prepare; never read beyond them.
    for (auto& channel : m_settings.taps)
        for (ReverbSettings::Tap& tap : channel)
            if (tap.delay > m_early[0].length()) tap.delay = m_early[0].length();
    for (int& d : m_settings.combDelay)
        if (d > m_comb[0].length()) d = m_comb[0].length();
}

void ReverbDsp::setOutChannels(int outChannels) {
    if (outChannels < 1 || outChannels > 2 || outChannels == m_outChannels) return;
    if (outChannels == 2) {
        m_diffuser[1].copyFrom(m_diffuser[0]);
        m_output[1] = m_output[0];
        m_cross[0].clear();
        m_cross[1].clear();
    }
    m_outChannels = outChannels;
}

namespace {

// Position `ago` frames after `write` on a line of `length` (ago 0..length).
int wrapped(int write, int ago, int length) {
    const int r = write + ago;
    return r >= length ? r - length : r;
}

// Two combs side by side in one register pair (a GCC/Clang vector extension; SSE2 on x86).
using V2 = double __attribute__((vector_size(16)));
using V2i = long long __attribute__((vector_size(16)));

// Two sections' coefficients and direct-form I histories, lane by lane.
struct SectionPair {
    V2 b0, b1, b2, a1, a2;
};
struct HistoryPair {
    V2 x1, x2, y1, y2;
};

SectionPair pairOf(const BiquadSection& l, const BiquadSection& r) {
    return {V2{l.b0, r.b0}, V2{l.b1, r.b1}, V2{l.b2, r.b2}, V2{l.a1, r.a1}, V2{l.a2, r.a2}};
}

HistoryPair historyOf(const BiquadState& l, const BiquadState& r) {
    return {V2{l.x1, r.x1}, V2{l.x2, r.x2}, V2{l.y1, r.y1}, V2{l.y2, r.y2}};
}

// Each lane as ProcessBiquad: the same sums in the same order, an output below `flush` as 0.
V2 processPair(const SectionPair& s, HistoryPair& h, V2 x, V2 flush) {
    V2 y = s.b0 * x + s.b1 * h.x1 + s.b2 * h.x2 + s.a1 * h.y1 + s.a2 * h.y2;
    const V2i small = (y < flush) & (y > -flush);
    y = reinterpret_cast<V2>(reinterpret_cast<V2i>(y) & ~small);
    h.x2 = h.x1;
    h.x1 = x;
    h.y2 = h.y1;
    h.y1 = y;
    return y;
}

} // namespace

void ReverbDsp::process(const float* in, float* out, int frames) {
    using reverb::kCombs;
    using reverb::kTapsPerChannel;
    const ReverbSettings& s = m_settings;
    const int inCh = m_inChannels;
    const int outCh = m_outChannels;
    const bool stereo = outCh == 2;
    const int earlyLength = m_early[0].length();
    const int combLength = m_comb[0].length();
    const int crossLength = m_cross[0].length();
    // Every line runs downwards. A run of frames stops at the frame at which the lowest of the
    // positions it writes or reads reaches 0, so that the frame loop indexes the lines directly
    // (position - k at frame k of the run). The two early lines advance together, as do the combs
    // and the two cross-feed lines; the diffusers each have their own position.
    for (int done = 0; done < frames;) {
        int n = frames - done;
        auto bound = [&n](int position) {
            if (position + 1 < n) n = position + 1;
        };
        const int earlyWrite = m_early[0].writePosition();
        bound(earlyWrite);
        const float* tap[2][kTapsPerChannel];
        for (int j = 0; j < 2; ++j)
            for (int t = 0; t < kTapsPerChannel; ++t) {
                const int r = wrapped(earlyWrite, s.taps[j][t].delay, earlyLength);
                bound(r);
                tap[j][t] = m_early[j].data() + r;
            }
        const int combWrite = m_comb[0].writePosition();
        bound(combWrite);
        const float* combRead[kCombs];
        for (int k = 0; k < kCombs; ++k) {
            const int r = wrapped(combWrite, s.combDelay[k], combLength);
            bound(r);
            combRead[k] = m_comb[k].data() + r;
        }
        // The diffuser reads its whole length ago: the position it writes.
        float* diffuser[2];
        for (int ch = 0; ch < outCh; ++ch) {
            bound(m_diffuser[ch].writePosition());
            diffuser[ch] = m_diffuser[ch].data() + m_diffuser[ch].writePosition();
        }
        // Each side adds the other's sum of (cross-feed length - 1) frames ago.
        float* crossWrite[2] = {nullptr, nullptr};
        const float* crossRead[2] = {nullptr, nullptr};
        if (stereo) {
            const int w = m_cross[0].writePosition();
            const int r = wrapped(w, crossLength - 1, crossLength);
            bound(w);
            bound(r);
            for (int ch = 0; ch < 2; ++ch) {
                crossWrite[ch] = m_cross[ch].data() + w;
                crossRead[ch] = m_cross[ch].data() + r;
            }
        }
        float* earlyOut[2] = {m_early[0].data() + earlyWrite, m_early[1].data() + earlyWrite};
        float* combOut[kCombs];
        for (int k = 0; k < kCombs; ++k)
            combOut[k] = m_comb[k].data() + combWrite;

        // The combs' sections and histories in pairs for the run.
        const V2 sectionFlush = {kSectionFlush, kSectionFlush};
        const V2 lineFlush = {kLineFlush, kLineFlush};
        SectionPair bass[2], treble[2];
        HistoryPair bassState[2], trebleState[2];
        for (int p = 0; p < 2; ++p) {
            bass[p] = pairOf(s.bass[2 * p], s.bass[2 * p + 1]);
            treble[p] = pairOf(s.treble[2 * p], s.treble[2 * p + 1]);
            bassState[p] = historyOf(m_bass[2 * p], m_bass[2 * p + 1]);
            trebleState[p] = historyOf(m_treble[2 * p], m_treble[2 * p + 1]);
        }
        const float* runIn = in ? in + done * inCh : nullptr;
        float* runOut = out + done * outCh;
        for (int i = 0; i < n; ++i) {
            double x[2] = {0.0, 0.0};
            if (runIn) {
                x[0] = runIn[i * inCh];
                x[1] = inCh == 2 ? runIn[i * inCh + 1] : x[0];
            }
            // Early reflections on the unfiltered input.
            double e[2];
            for (int j = 0; j < 2; ++j) {
                double sum = 0.0;
                for (int t = 0; t < kTapsPerChannel; ++t)
                    sum += s.taps[j][t].gain * tap[j][t][-i];
                e[j] = sum;
                earlyOut[j][-i] = static_cast<float>(x[j]);
            }
            const double u = e[0] + e[1];
            const double feed = ProcessBiquad(s.feed, m_feed, u, kSectionFlush);

            // The combs in pairs (0, 1) and (2, 3): 0 and 1 feed the left sum, 2 and 3 the right one
            // (all four a mono output).
            V2 t[2];
            const V2 feeds = {feed, feed};
            for (int p = 0; p < 2; ++p) {
                const V2 r = {combRead[2 * p][-i], combRead[2 * p + 1][-i]};
                const V2 b = processPair(bass[p], bassState[p], r, sectionFlush);
                t[p] = processPair(treble[p], trebleState[p], b, sectionFlush);
                V2 w = feeds + t[p];
                const V2i small = (w < lineFlush) & (w > -lineFlush);
                w = reinterpret_cast<V2>(reinterpret_cast<V2i>(w) & ~small);
                combOut[2 * p][-i] = static_cast<float>(w[0]);
                combOut[2 * p + 1][-i] = static_cast<float>(w[1]);
            }
            double o[2];
            if (stereo) {
                o[0] = t[0][0] + t[0][1];
                o[1] = t[1][0] + t[1][1];
            } else {
                o[0] = t[0][0] + t[0][1] + t[1][0] + t[1][1];
                o[1] = 0.0;
                e[0] = u;
            }

            for (int ch = 0; ch < outCh; ++ch) {
                const double diffused = ProcessAllpassAt(s.diffuser, diffuser[ch][-i], o[ch], kLineFlush);
                o[ch] = diffused + ProcessBiquad(s.output, m_output[ch], e[ch], kSectionFlush);
            }
            if (stereo) {
                crossWrite[0][-i] = static_cast<float>(o[0]);
                crossWrite[1][-i] = static_cast<float>(o[1]);
                const double fromLeft = crossRead[0][-i];
                const double fromRight = crossRead[1][-i];
                o[0] += fromRight;
                o[1] += fromLeft;
            }

            for (int ch = 0; ch < outCh; ++ch)
                runOut[i * outCh + ch] = static_cast<float>(s.dryGain * x[ch] + o[ch]);
        }
        for (int p = 0; p < 2; ++p)
            for (int q = 0; q < 2; ++q) {
                const HistoryPair& b = bassState[p];
                const HistoryPair& t = trebleState[p];
                m_bass[2 * p + q] = BiquadState{b.x1[q], b.x2[q], b.y1[q], b.y2[q]};
                m_treble[2 * p + q] = BiquadState{t.x1[q], t.x2[q], t.y1[q], t.y2[q]};
            }
        m_early[0].advance(n);
        m_early[1].advance(n);
        for (DelayLine& line : m_comb)
            line.advance(n);
        for (int ch = 0; ch < outCh; ++ch)
            m_diffuser[ch].advance(n);
        if (stereo) {
            m_cross[0].advance(n);
            m_cross[1].advance(n);
        }
        done += n;
    }
}
