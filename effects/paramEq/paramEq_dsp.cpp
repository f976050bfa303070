#include "paramEq_dsp.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "channel_map.h"
#include "denormal.h"
#include "double_pair.h"
#include "paramEq_kernels.h"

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
    m_ownFrames = 0;
    restGlide();
}

void EqDsp::setOutChannels(int outChannels) {
    if (outChannels < 1 || outChannels > 2 || outChannels == m_outChannels) return;
    if (outChannels == 2) {
        for (int k = 0; k < kPositions; ++k) {
            m_last[1][k] = m_last[0][k];
            m_before[1][k] = m_before[0][k];
        }
        for (int k = 0; k < eq::kBandCount; ++k)
            m_own[1][k] = m_own[0][k];
    }
    m_outChannels = outChannels;
}

void EqDsp::use(const EqSettings& settings) {
    bool sameBands = settings.sectionCount == m_settings.sectionCount;
    for (int k = 0; sameBands && k < settings.sectionCount; ++k)
        sameBands = settings.sectionBand[k] == m_settings.sectionBand[k];
    if (!sameBands && m_prepared) regroup(settings);
    m_settings = settings;
}

// Each section of `next` takes the history of the same band in the running cascade, or silence
// (a band switched on, the pure gain). Where every section's inputs are then the outputs of the
// one before (and the first one's the input's), the positions hold them; otherwise the sections
// run on their own histories for two frames, after which the cascade passes on its values again.
void EqDsp::regroup(const EqSettings& next) {
    const int count = m_settings.sectionCount;
    bool passesOn = true;
    SectionHistory own[2][eq::kBandCount] = {};
    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < next.sectionCount; ++j) {
            for (int k = 0; k < count; ++k) {
                if (next.sectionBand[j] < 0 || next.sectionBand[j] != m_settings.sectionBand[k]) continue;
                own[c][j] = m_ownFrames > 0 ? m_own[c][k]
                                            : SectionHistory{m_last[c][k], m_before[c][k], m_last[c][k + 1],
                                                             m_before[c][k + 1]};
            }
            const double x1 = j == 0 ? m_last[c][0] : own[c][j - 1].y1;
            const double x2 = j == 0 ? m_before[c][0] : own[c][j - 1].y2;
            passesOn = passesOn && own[c][j].x1 == x1 && own[c][j].x2 == x2;
        }
    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < next.sectionCount; ++j) {
            m_own[c][j] = own[c][j];
            if (passesOn) {
                m_last[c][j + 1] = own[c][j].y1;
                m_before[c][j + 1] = own[c][j].y2;
            }
        }
    m_ownFrames = passesOn ? 0 : 2;
}

// The sections one by one on their own histories, with the arithmetic of the cascade's passes;
// then the positions take the histories over.
void EqDsp::runOwn(const float* in, float* out, int frames) {
    const int ic = m_inChannels, oc = m_outChannels, count = m_settings.sectionCount;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < oc; ++c) {
            double x = in[static_cast<ptrdiff_t>(i) * ic + InputChannelOf(c, ic)];
            m_before[c][0] = m_last[c][0];
            m_last[c][0] = x;
            for (int k = 0; k < count; ++k) {
                const BiquadSection& s = m_settings.sections[k];
                SectionHistory& h = m_own[c][k];
                const double history = s.b1 * h.x1 + s.b2 * h.x2 + (s.a1 * h.y1 + s.a2 * h.y2);
                const double y = FlushBelow(history + s.b0 * x, kSectionFlush);
                h = SectionHistory{x, h.x1, y, h.y1};
                x = y;
            }
            out[static_cast<ptrdiff_t>(i) * oc + c] = static_cast<float>(x);
        }
    m_ownFrames -= frames;
    if (m_ownFrames > 0) return;
    for (int c = 0; c < 2; ++c) {
        double last[kPositions], before[kPositions];
        last[0] = m_last[c][0];
        before[0] = m_before[c][0];
        for (int k = 0; k < count; ++k) {
            last[k + 1] = m_own[c][k].y1;
            before[k + 1] = m_own[c][k].y2;
        }
        keepHistory(c, last, before, count + 1);
    }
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

template <int N> void EqDsp::runSections(const float* in, float* out, int frames) {
    eq::CascadeHistory h;
    std::memcpy(h.last, m_last, sizeof h.last);
    std::memcpy(h.before, m_before, sizeof h.before);
    if (eq::RunCascadeWide(m_simd, m_settings, in, m_inChannels, out, m_outChannels, frames, h)) {
        for (int c = 0; c < m_outChannels; ++c)
            keepHistory(c, h.last[c], h.before[c], N + 1);
    } else if (m_outChannels == 2)
        runStereo<N>(in, out, frames);
    else
        runMono<N>(in, out, frames);
}

void EqDsp::processBlock(const float* in, float* out, int frames) {
    if (!in || frames <= 0) return;
    if (m_ownFrames > 0) {
        const int n = frames < m_ownFrames ? frames : m_ownFrames;
        runOwn(in, out, n);
        in += static_cast<ptrdiff_t>(n) * m_inChannels;
        out += static_cast<ptrdiff_t>(n) * m_outChannels;
        frames -= n;
        if (frames == 0) return;
    }
    switch (m_settings.sectionCount) {
    case 1:
        runSections<1>(in, out, frames);
        break;
    case 2:
        runSections<2>(in, out, frames);
        break;
    case 3:
        runSections<3>(in, out, frames);
        break;
    default:
        runSections<4>(in, out, frames);
        break;
    }
}
