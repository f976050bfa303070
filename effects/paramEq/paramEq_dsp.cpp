#include "paramEq_dsp.h"

#include <cmath>

#include "channel_map.h"
#include "denormal.h"

namespace {

constexpr double kSectionFlush = 1e-12;

} // namespace

bool EqDsp::prepare(double sampleRateHz, int inChannels, int outChannels) {
    (void)sampleRateHz; // the settings carry the rate
    m_inChannels = inChannels;
    m_outChannels = outChannels;
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < kPositions; ++k)
            m_last[c][k] = m_before[c][k] = 0.0;
    m_prepared = true;
    return true;
}

void EqDsp::setOutChannels(int outChannels) {
    if (outChannels < 1 || outChannels > 2 || outChannels == m_outChannels) return;
    if (outChannels == 2)
        for (int k = 0; k < kPositions; ++k) {
            m_last[1][k] = m_last[0][k];
            m_before[1][k] = m_before[0][k];
        }
    m_outChannels = outChannels;
}

// One channel at a time, the sections and the channel's history in locals (registers) for the
// whole block.
template <int N> void EqDsp::run(const float* in, float* out, int frames) {
    const int ic = m_inChannels, oc = m_outChannels;
    BiquadSection s[N];
    for (int k = 0; k < N; ++k)
        s[k] = m_settings.sections[k];
    for (int c = 0; c < oc; ++c) {
        const float* src = in + InputChannelOf(c, ic);
        float* dst = out + c;
        double v1[N + 1], v2[N + 1];
        for (int k = 0; k <= N; ++k) {
            v1[k] = m_last[c][k];
            v2[k] = m_before[c][k];
        }
        for (int i = 0; i < frames; ++i) {
            double x = src[static_cast<ptrdiff_t>(i) * ic];
            for (int k = 0; k < N; ++k) {
                const double y = FlushBelow(s[k].b0 * x + s[k].b1 * v1[k] + s[k].b2 * v2[k] +
                                                s[k].a1 * v1[k + 1] + s[k].a2 * v2[k + 1],
                                            kSectionFlush);
                v2[k] = v1[k];
                v1[k] = x;
                x = y;
            }
            v2[N] = v1[N];
            v1[N] = x;
            dst[static_cast<ptrdiff_t>(i) * oc] = static_cast<float>(x);
        }
        // A non-finite sample would stay in the recursion for good.
        bool finite = true;
        for (int k = 0; k <= N; ++k)
            finite = finite && std::isfinite(v1[k]) && std::isfinite(v2[k]);
        for (int k = 0; k <= N; ++k) {
            m_last[c][k] = finite ? v1[k] : 0.0;
            m_before[c][k] = finite ? v2[k] : 0.0;
        }
    }
}

void EqDsp::process(const float* in, float* out, int frames) {
    if (!in || frames <= 0) return;
    switch (m_settings.sectionCount) {
    case 1:
        run<1>(in, out, frames);
        break;
    case 2:
        run<2>(in, out, frames);
        break;
    case 3:
        run<3>(in, out, frames);
        break;
    default:
        run<4>(in, out, frames);
        break;
    }
}
