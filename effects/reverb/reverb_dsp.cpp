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

void ReverbDsp::process(const float* in, float* out, int frames) {
    using reverb::kCombs;
    using reverb::kTapsPerChannel;
    const ReverbSettings& s = m_settings;
    const int inCh = m_inChannels;
    const int outCh = m_outChannels;
    const bool stereo = outCh == 2;
    const int crossAgo = m_cross[0].length() - 1;
    for (int i = 0; i < frames; ++i) {
        double x[2] = {0.0, 0.0};
        if (in) {
            x[0] = in[i * inCh];
            x[1] = inCh == 2 ? in[i * inCh + 1] : x[0];
        }
        // Early reflections on the unfiltered input.
        double e[2];
        for (int j = 0; j < 2; ++j) {
            const DelayLine& line = m_early[j];
            double sum = 0.0;
            for (int t = 0; t < kTapsPerChannel; ++t)
                sum += s.taps[j][t].gain * line.read(s.taps[j][t].delay);
            e[j] = sum;
            m_early[j].write(static_cast<float>(x[j]));
        }
        const double u = e[0] + e[1];
        const double feed = ProcessBiquad(s.feed, m_feed, u, kSectionFlush);

        // The combs: 0 and 1 feed the left sum, 2 and 3 the right one (all four a mono output).
        double o[2] = {0.0, 0.0};
        for (int k = 0; k < kCombs; ++k) {
            DelayLine& line = m_comb[k];
            const double r = line.read(s.combDelay[k]);
            const double b = ProcessBiquad(s.bass[k], m_bass[k], r, kSectionFlush);
            const double t = ProcessBiquad(s.treble[k], m_treble[k], b, kSectionFlush);
            line.write(static_cast<float>(FlushBelow(feed + t, kLineFlush)));
            o[stereo && k >= 2 ? 1 : 0] += t;
        }
        if (!stereo) e[0] = u;

        for (int ch = 0; ch < outCh; ++ch) {
            const double diffused = ProcessAllpass(s.diffuser, m_diffuser[ch], o[ch], kLineFlush);
            o[ch] = diffused + ProcessBiquad(s.output, m_output[ch], e[ch], kSectionFlush);
        }
        if (stereo) {
            // Each side adds the other's sum of (cross-feed length - 1) frames ago.
            m_cross[0].write(static_cast<float>(o[0]));
            m_cross[1].write(static_cast<float>(o[1]));
            const double fromLeft = m_cross[0].read(crossAgo);
            const double fromRight = m_cross[1].read(crossAgo);
            o[0] += fromRight;
            o[1] += fromLeft;
            m_cross[0].advance();
            m_cross[1].advance();
        }

        for (int ch = 0; ch < outCh; ++ch)
            out[i * outCh + ch] = static_cast<float>(s.dryGain * x[ch] + o[ch]);
        m_early[0].advance();
        m_early[1].advance();
        for (DelayLine& line : m_comb)
            line.advance();
        for (int ch = 0; ch < outCh; ++ch)
            m_diffuser[ch].advance();
    }
}
