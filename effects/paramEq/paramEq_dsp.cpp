#include "paramEq_dsp.h"

#include <cmath>
#include <cstddef>

#include "channel_map.h"
#include "denormal.h"
#include "double_pair.h"

namespace {

constexpr double kSectionFlush = 1e-12;

// The two channels of a stereo output as one pair of lanes (double_pair.h: one SSE2 register, the
// same operations lane by lane as the one-channel loop, so both give equal samples).
using Lanes = DoublePair;

} // namespace

bool EqDsp::prepare(double sampleRateHz, int inChannels, int outChannels) {
    (void)sampleRateHz; // the settings carry the rate
    m_inChannels = inChannels;
    m_outChannels = outChannels;
    reset();
    m_prepared = true;
    return true;
}

void EqDsp::reset() {
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < kPositions; ++k)
            m_last[c][k] = m_before[c][k] = 0.0;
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

// A one-channel output: the sections and the history in locals (registers) for the whole block.
// Each section adds the newest input last: the history terms are summed while the section before
// is still working on the frame.
template <int N> void EqDsp::runMono(const float* in, float* out, int frames) {
    const int ic = m_inChannels;
    BiquadSection s[N];
    for (int k = 0; k < N; ++k)
        s[k] = m_settings.sections[k];
    double v1[N + 1], v2[N + 1];
    for (int k = 0; k <= N; ++k) {
        v1[k] = m_last[0][k];
        v2[k] = m_before[0][k];
    }
    for (int i = 0; i < frames; ++i) {
        double x = in[static_cast<ptrdiff_t>(i) * ic];
        for (int k = 0; k < N; ++k) {
            const double history =
                s[k].b1 * v1[k] + s[k].b2 * v2[k] + (s[k].a1 * v1[k + 1] + s[k].a2 * v2[k + 1]);
            const double y = FlushBelow(history + s[k].b0 * x, kSectionFlush);
            v2[k] = v1[k];
            v1[k] = x;
            x = y;
        }
        v2[N] = v1[N];
        v1[N] = x;
        out[i] = static_cast<float>(x);
    }
    keepHistory(0, v1, v2, N + 1);
}

// A non-finite sample would stay in the recursion for good: such a channel starts from silence.
void EqDsp::keepHistory(int c, const double* last, const double* before, int positions) {
    bool finite = true;
    for (int k = 0; k < positions; ++k)
        finite = finite && std::isfinite(last[k]) && std::isfinite(before[k]);
    for (int k = 0; k < positions; ++k) {
        m_last[c][k] = finite ? last[k] : 0.0;
        m_before[c][k] = finite ? before[k] : 0.0;
    }
}

// The stereo output's pass: runMono's operations with both channels in one pair of lanes, so
// the two cascades' recursions overlap.
template <int N> void EqDsp::runStereo(const float* in, float* out, int frames) {
    const int ic = m_inChannels;
    const int right = InputChannelOf(1, ic);
    Lanes b0[N], b1[N], b2[N], a1[N], a2[N];
    for (int k = 0; k < N; ++k) {
        const BiquadSection& c = m_settings.sections[k];
        b0[k] = Lanes{c.b0, c.b0}, b1[k] = Lanes{c.b1, c.b1}, b2[k] = Lanes{c.b2, c.b2};
        a1[k] = Lanes{c.a1, c.a1}, a2[k] = Lanes{c.a2, c.a2};
    }
    Lanes v1[N + 1], v2[N + 1];
    for (int k = 0; k <= N; ++k) {
        v1[k] = Lanes{m_last[0][k], m_last[1][k]};
        v2[k] = Lanes{m_before[0][k], m_before[1][k]};
    }
    for (int i = 0; i < frames; ++i) {
        const float* frame = in + static_cast<ptrdiff_t>(i) * ic;
        Lanes x = {frame[0], frame[right]};
        for (int k = 0; k < N; ++k) {
            const Lanes history = b1[k] * v1[k] + b2[k] * v2[k] + (a1[k] * v1[k + 1] + a2[k] * v2[k + 1]);
            const Lanes y = FlushBelow(history + b0[k] * x, kSectionFlush);
            v2[k] = v1[k];
            v1[k] = x;
            x = y;
        }
        v2[N] = v1[N];
        v1[N] = x;
        out[2 * static_cast<ptrdiff_t>(i)] = static_cast<float>(x[0]);
        out[2 * static_cast<ptrdiff_t>(i) + 1] = static_cast<float>(x[1]);
    }
    for (int c = 0; c < 2; ++c) {
        double last[N + 1], before[N + 1];
        for (int k = 0; k <= N; ++k) {
            last[k] = v1[k][c];
            before[k] = v2[k][c];
        }
        keepHistory(c, last, before, N + 1);
    }
}

template <int N> void EqDsp::runWidth(const float* in, float* out, int frames) {
    if (m_outChannels == 2)
        runStereo<N>(in, out, frames);
    else
        runMono<N>(in, out, frames);
}

void EqDsp::process(const float* in, float* out, int frames) {
    if (!in || frames <= 0) return;
    switch (m_settings.sectionCount) {
    case 1:
        runWidth<1>(in, out, frames);
        break;
    case 2:
        runWidth<2>(in, out, frames);
        break;
    case 3:
        runWidth<3>(in, out, frames);
        break;
    default:
        runWidth<4>(in, out, frames);
        break;
    }
}
