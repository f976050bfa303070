#include "reverb_dsp.h"

#include "denormal.h"
#include "biquad_pair.h"
#include "double_pair.h"
#include "schroeder_allpass.h"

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

// Two combs, or the two output channels, side by side (double_pair.h, biquad_pair.h).
using V2 = DoublePair;
using SectionPair = BiquadSectionPair;
using HistoryPair = BiquadStatePair;

// Frames of one run at most: the input and the early reflections of a run are held on the stack.
constexpr int kRunFrames = 256;

} // namespace

void ReverbDsp::process(const float* in, float* out, int frames) {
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
    V2 xs[kRunFrames];
    double early[2][kRunFrames];
    // Every line runs downwards. A run of frames stops at the frame at which the lowest of the
    // positions it writes or reads reaches 0, so that the frame loop indexes the lines directly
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
        const float* tap[2][kTapsPerChannel];
        for (int j = 0; j < 2; ++j)
            for (int t = 0; t < kTapsPerChannel; ++t) {
                const int delay = s.taps[j][t].delay;
                if (delay < earlyLength && delay < n) n = delay;
                const int r = wrapped(earlyWrite, delay, earlyLength);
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
        if (Stereo) {
            const int w = m_cross[0].writePosition();
            const int r = wrapped(w, crossLength - 1, crossLength);
            bound(w);
            bound(r);
            for (int ch = 0; ch < 2; ++ch) {
                crossWrite[ch] = m_cross[ch].data() + w;
                crossRead[ch] = m_cross[ch].data() + r;
            }
        }
        float* combOut[kCombs];
        for (int k = 0; k < kCombs; ++k)
            combOut[k] = m_comb[k].data() + combWrite;

        // The run's input, its early reflections on the unfiltered input, then the input into the
        // early lines.
        const float* runIn = in ? in + done * inCh : nullptr;
        for (int i = 0; i < n; ++i) {
            const double x0 = runIn ? runIn[i * inCh] : 0.0;
            xs[i] = V2{x0, runIn && inCh == 2 ? runIn[i * inCh + 1] : x0};
        }
        for (int j = 0; j < 2; ++j) {
            double* e = early[j];
            for (int i = 0; i < n; ++i)
                e[i] = 0.0;
            for (int t = 0; t < kTapsPerChannel; ++t) {
                const double gain = s.taps[j][t].gain;
                const float* line = tap[j][t];
                for (int i = 0; i < n; ++i)
                    e[i] += gain * line[-i];
            }
            float* earlyOut = m_early[j].data() + earlyWrite;
            for (int i = 0; i < n; ++i)
                earlyOut[-i] = static_cast<float>(xs[i][j]);
        }

        // The combs' sections and histories in pairs, the feed and output filters, for the run.
        SectionPair bass[2], treble[2];
        HistoryPair bassState[2], trebleState[2];
        for (int p = 0; p < 2; ++p) {
            bass[p] = PairOf(s.bass[2 * p], s.bass[2 * p + 1]);
            treble[p] = PairOf(s.treble[2 * p], s.treble[2 * p + 1]);
            bassState[p] = PairOf(m_bass[2 * p], m_bass[2 * p + 1]);
            trebleState[p] = PairOf(m_treble[2 * p], m_treble[2 * p + 1]);
        }
        BiquadState feedState = m_feed;
        const SectionPair output = PairOf(s.output, s.output);
        HistoryPair outputState = PairOf(m_output[0], m_output[1]);
        BiquadState monoState = m_output[0];
        const V2 dry = {s.dryGain, s.dryGain};
        const V2 c = {s.diffuser.c, s.diffuser.c};
        const V2 oneMinusC2 = {s.diffuser.oneMinusC2, s.diffuser.oneMinusC2};
        float* runOut = out + done * outCh;
        for (int i = 0; i < n; ++i) {
            const double u = early[0][i] + early[1][i];
            const double feed = ProcessBiquad(s.feed, feedState, u, kSectionFlush);

            // The combs in pairs (0, 1) and (2, 3): 0 and 1 feed the left sum, 2 and 3 the right one
            // (all four a mono output).
            V2 t[2];
            const V2 feeds = {feed, feed};
            for (int p = 0; p < 2; ++p) {
                const V2 r = {combRead[2 * p][-i], combRead[2 * p + 1][-i]};
                const V2 b = ProcessBiquadPair(bass[p], bassState[p], r, kSectionFlush);
                t[p] = ProcessBiquadPair(treble[p], trebleState[p], b, kSectionFlush);
                const V2 w = FlushBelow(feeds + t[p], kLineFlush);
                combOut[2 * p][-i] = static_cast<float>(w[0]);
                combOut[2 * p + 1][-i] = static_cast<float>(w[1]);
            }
            if (Stereo) {
                // Both sides at once: ProcessAllpassAt and ProcessBiquad lane by lane.
                V2 o = {t[0][0] + t[0][1], t[1][0] + t[1][1]};
                const V2 z = {diffuser[0][-i], diffuser[1][-i]};
                const V2 w = FlushBelow(o + c * z, kLineFlush);
                diffuser[0][-i] = static_cast<float>(w[0]);
                diffuser[1][-i] = static_cast<float>(w[1]);
                const V2 diffused = oneMinusC2 * z - c * o;
                o = diffused +
                    ProcessBiquadPair(output, outputState, V2{early[0][i], early[1][i]}, kSectionFlush);
                crossWrite[0][-i] = static_cast<float>(o[0]);
                crossWrite[1][-i] = static_cast<float>(o[1]);
                o += V2{crossRead[1][-i], crossRead[0][-i]};
                const V2 y = dry * xs[i] + o;
                runOut[2 * i] = static_cast<float>(y[0]);
                runOut[2 * i + 1] = static_cast<float>(y[1]);
            } else {
                const double o = t[0][0] + t[0][1] + t[1][0] + t[1][1];
                const double diffused = ProcessAllpassAt(s.diffuser, diffuser[0][-i], o, kLineFlush);
                const double y = diffused + ProcessBiquad(s.output, monoState, u, kSectionFlush);
                runOut[i] = static_cast<float>(s.dryGain * xs[i][0] + y);
            }
        }
        for (int p = 0; p < 2; ++p)
            for (int q = 0; q < 2; ++q) {
                m_bass[2 * p + q] = LaneOf(bassState[p], q);
                m_treble[2 * p + q] = LaneOf(trebleState[p], q);
            }
        m_feed = feedState;
        if (Stereo) {
            m_output[0] = LaneOf(outputState, 0);
            m_output[1] = LaneOf(outputState, 1);
        } else {
            m_output[0] = monoState;
        }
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
