#include "reverb_dsp.h"

#include "reverb_kernels.h"
#include "stream_rate.h"

namespace {

// Four sections into the lanes of one.
void setLanes(ReverbDsp::SectionLanes& lanes, const BiquadSection (&s)[4]) {
    for (int k = 0; k < 4; ++k) {
        lanes.b0.v[k] = s[k].b0;
        lanes.b1.v[k] = s[k].b1;
        lanes.b2.v[k] = s[k].b2;
        lanes.a1.v[k] = s[k].a1;
        lanes.a2.v[k] = s[k].a2;
    }
}

} // namespace

bool ReverbDsp::prepare(double sampleRateHz, int inChannels, int outChannels) {
    release();
    const reverb::LineLengths n = reverb::LinesFor(StreamRateHz(sampleRateHz));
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
    limitSimd(m_widestSimd);
    reset();
    return true;
}

void ReverbDsp::limitSimd(SimdLevel widest) {
    m_widestSimd = widest;
    m_wide = UsableSimdLevel(widest) >= SimdLevel::Avx2;
}

void ReverbDsp::reset() {
    for (int c = 0; c < 2; ++c) {
        m_early[c].clear();
        m_diffuser[c].clear();
        m_cross[c].clear();
    }
    for (DelayLine& line : m_comb)
        line.clear();
    m_front = m_bass = HistoryLanes{};
    m_trebleY1 = m_trebleY2 = Lanes{};
    m_tail.arm(0);
    restGlide();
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

void ReverbDsp::use(const ReverbSettings& settings) {
    m_settings = settings;
    // The lines were sized for the rate given to prepare; never read beyond them.
    for (auto& channel : m_settings.taps)
        for (ReverbSettings::Tap& tap : channel)
            if (tap.delay > m_early[0].length()) tap.delay = m_early[0].length();
    for (int& d : m_settings.combDelay)
        if (d > m_comb[0].length()) d = m_comb[0].length();
    const BiquadSection empty{};
    setLanes(m_frontSections, {m_settings.feed, m_settings.output, m_settings.output, empty});
    setLanes(m_bassSections, m_settings.bass);
    setLanes(m_trebleSections, m_settings.treble);
}

void ReverbDsp::setOutChannels(int outChannels) {
    if (outChannels < 1 || outChannels > 2 || outChannels == m_outChannels) return;
    if (outChannels == 2) {
        m_diffuser[1].copyFrom(m_diffuser[0]);
        for (Lanes* h : {&m_front.x1, &m_front.x2, &m_front.y1, &m_front.y2})
            h->v[2] = h->v[1];
        m_cross[0].clear();
        m_cross[1].clear();
    }
    m_outChannels = outChannels;
}

using namespace reverb_kernels;

namespace {

// Position `ago` frames after `write` on a line of `length` (ago 0..length).
int wrapped(int write, int ago, int length) {
    const int r = write + ago;
    return r >= length ? r - length : r;
}

// The input of the tail: silence.
const float kSilence[2 * kRunFrames] = {};

} // namespace

void ReverbDsp::processBlock(const float* in, float* out, int frames) {
    if (m_outChannels == 2)
        run<true>(in, out, frames);
    else
        run<false>(in, out, frames);
}

template <bool Stereo> void ReverbDsp::run(const float* in, float* out, int frames) {
    using reverb::kCombs;
    using reverb::kTapsPerChannel;
    const ReverbSettings& s = m_settings;
    const int inCh = m_inChannels;
    constexpr int outCh = Stereo ? 2 : 1;
    const int earlyLength = m_early[0].length();
    const int combLength = m_comb[0].length();
    const int crossLength = m_cross[0].length();
    double early[2][kRunFrames];
    Float4 combFrames[kRunFrames];
    const Sections sections{m_frontSections, m_bassSections, m_trebleSections, m_front,
                            m_bass,          m_trebleY1,     m_trebleY2};
    const Kernel kernel = KernelFor(Stereo, m_wide);
    Run r;
    r.inStep = in ? inCh : 2;
    r.second = in && inCh == 1 ? 0 : 1;
    r.dry = s.dryGain;
    r.diffuserK = s.diffuser;
    r.early = early;
    r.combFrames = combFrames;
    for (int j = 0; j < 2; ++j)
        for (int t = 0; t < kTapsPerChannel; ++t)
            r.tapGain[j][t] = s.taps[j][t].gain;
    // Every line runs downwards. A run of frames stops at the frame at which the lowest of the
    // positions it writes or reads reaches 0, so that the kernel indexes the lines directly
    // (position - k at frame k of the run). The two early lines advance together, as do the combs
    // and the two cross-feed lines; the diffusers each have their own position. A run is no
    // longer than the shortest early tap, so that the taps of the whole run are read before its
    // input is written (a tap of the line's full length reads the sample the frame overwrites).
    for (int done = 0; done < frames;) {
        int n = frames - done < kRunFrames ? frames - done : kRunFrames;
        auto bound = [&n](int position) {
            if (position + 1 < n) n = position + 1;
        };
        const int earlyWrite = m_early[0].writePosition();
        bound(earlyWrite);
        for (int j = 0; j < 2; ++j)
            for (int t = 0; t < kTapsPerChannel; ++t) {
                const int delay = s.taps[j][t].delay;
                if (delay < earlyLength && delay < n) n = delay;
                const int p = wrapped(earlyWrite, delay, earlyLength);
                bound(p);
                r.tap[j][t] = m_early[j].data() + p;
            }
        const int combWrite = m_comb[0].writePosition();
        bound(combWrite);
        for (int k = 0; k < kCombs; ++k) {
            const int p = wrapped(combWrite, s.combDelay[k], combLength);
            bound(p);
            r.combRead[k] = m_comb[k].data() + p;
            r.combOut[k] = m_comb[k].data() + combWrite;
            // The run reads its combs' delayed samples before it writes any (a delay of 0 reads
            // the sample its own frame overwrites).
            if (s.combDelay[k] > 0 && s.combDelay[k] < n) n = s.combDelay[k];
        }
        // The diffuser reads its whole length ago: the position it writes.
        for (int ch = 0; ch < outCh; ++ch) {
            bound(m_diffuser[ch].writePosition());
            r.diffuser[ch] = m_diffuser[ch].data() + m_diffuser[ch].writePosition();
        }
        // Each side adds the other's sum of (cross-feed length - 1) frames ago.
        if (Stereo) {
            const int w = m_cross[0].writePosition();
            const int p = wrapped(w, crossLength - 1, crossLength);
            bound(w);
            bound(p);
            for (int ch = 0; ch < 2; ++ch) {
                r.crossWrite[ch] = m_cross[ch].data() + w;
                r.crossRead[ch] = m_cross[ch].data() + p;
            }
        }
        for (int j = 0; j < 2; ++j)
            r.earlyOut[j] = m_early[j].data() + earlyWrite;
        r.in = in ? in + done * inCh : kSilence;
        r.out = out + done * outCh;
        r.frames = n;
        kernel(r, sections);

        m_early[0].advance(n);
        m_early[1].advance(n);
        for (DelayLine& line : m_comb)
            line.advance(n);
        for (int ch = 0; ch < outCh; ++ch)
            m_diffuser[ch].advance(n);
        if (Stereo) {
            m_cross[0].advance(n);
            m_cross[1].advance(n);
        }
        done += n;
    }
}
