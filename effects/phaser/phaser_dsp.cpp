#include "phaser_dsp.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "double_pair.h"
#include "fast_tan.h"

namespace {

constexpr double kSectionFlush = 1e-12;

} // namespace

bool PhaserDsp::prepare(double sampleRateHz, int inChannels, int outChannels) {
    m_settings = Derive(PhaserProgram{}, sampleRateHz);
    m_inChannels = inChannels;
    m_outChannels = outChannels;
    m_counter = 1;
    for (Lfo& lfo : m_lfo)
        lfo = Lfo{};
    for (auto& channel : m_state)
        for (BiquadState& st : channel)
            st = BiquadState{};
    m_prepared = true;
    return true;
}

void PhaserDsp::setDepths(Lfo& lfo) const {
    const double sign = lfo.direction ? -1.0 : 1.0;
    lfo.freqDepth = sign * m_settings.freqIntensity;
    lfo.notchDepth = sign * m_settings.notchIntensity;
}

void PhaserDsp::alignChannel1() {
    const Lfo& left = m_lfo[0];
    Lfo& right = m_lfo[1];
    const int shape = m_settings.shape;
    right.phase = left.phase + m_settings.channelOffset;
    if (right.phase >= phaser::PhaseBound(shape)) {
        right.phase -= phaser::PhaseSpan(shape);
        // The saw's depths do not turn over at its wrap: channel 1 keeps its own direction.
        if (shape != phaser::kShapeSaw) right.direction = 1 - left.direction;
    } else if (shape != phaser::kShapeSaw) {
        right.direction = left.direction;
    }
    setDepths(right);
}

void PhaserDsp::configure(const PhaserSettings& settings) {
    // Sections that join the cascade start from silence, not from what they held when they last
    // ran; the others keep their states.
    for (int s = m_settings.sectionCount; s < settings.sectionCount; ++s)
        m_state[0][s] = m_state[1][s] = BiquadState{};
    m_settings = settings;
    setDepths(m_lfo[0]);
    alignChannel1();
}

void PhaserDsp::setOutChannels(int outChannels) {
    if (outChannels < 1 || outChannels > 2 || outChannels == m_outChannels) return;
    if (outChannels == 2) {
        alignChannel1();
        m_lfo[1].section = m_lfo[0].section;
        for (int s = 0; s < phaser::kMaxSections; ++s)
            m_state[1][s] = m_state[0][s];
    }
    m_outChannels = outChannels;
}

double PhaserDsp::advance(Lfo& lfo) const {
    const int shape = m_settings.shape;
    lfo.phase += m_settings.lfoIncrement;
    if (lfo.phase >= phaser::PhaseBound(shape)) {
        lfo.phase -= phaser::PhaseSpan(shape);
        if (shape != phaser::kShapeSaw) {
            lfo.direction = 1 - lfo.direction;
            setDepths(lfo);
        }
    }
    return shape == phaser::kShapeSine ? phaser::SinePoly(lfo.phase) : lfo.phase;
}

int PhaserDsp::advanceChunk(int first, int frames, double (*freqExponent)[2], double (*notchExponent)[2]) {
    int updates = 0;
    for (int k = first; k < frames; k += phaser::kUpdateFrames, ++updates)
        for (int c = 0; c < 2; ++c) {
            // A mono output's second lane repeats channel 0.
            if (c == m_outChannels) {
                freqExponent[updates][c] = freqExponent[updates][0];
                notchExponent[updates][c] = notchExponent[updates][0];
                break;
            }
            const double v = advance(m_lfo[c]);
            freqExponent[updates][c] = v * m_lfo[c].freqDepth;
            notchExponent[updates][c] = v * m_lfo[c].notchDepth;
        }
    return updates;
}

namespace {

// The two channels side by side (double_pair.h).
using V2 = DoublePair;
using V2i = DoublePairMask;

// Frames of one chunk of the frame loop, and the sweep updates that fall on it at the most.
constexpr int kChunk = 256;
constexpr int kTable = kChunk / phaser::kUpdateFrames + 1;

// The sweep's designs of `count` updates (at most kTable), both channels side by side: the centre
// f = Frequency Ea (held at or below the highest centre), the width = 10^Notch Eb, and the
// all-pass of K = tan(pi f / fs) (DesignAllpass2) with the tangent's rational (FastTan) folded
// into the design's one division: with K = n / d,
//   b0 = (d^2 - w n d + n^2) / (d^2 + w n d + n^2),  b1 = 2 (n^2 - d^2) / (d^2 + w n d + n^2).
// The centre is positive (Frequency >= 100 Hz, and Ea > 0.2 for the LFO's |a| <= 1.0046), so the
// tangent's argument needs no sign.
void DesignSweep(const PhaserSettings& s, const double (*freqExponent)[2], const double (*notchExponent)[2],
                 int count, V2* b0, V2* b1) {
    const V2 maxF = {s.maxFrequencyHz, s.maxFrequencyHz};
    const V2 quarterPi = {kFastTanQuarterPi, kFastTanQuarterPi};
    V2 arg[kTable], width[kTable];
    for (int u = 0; u < count; ++u) {
        const V2 ea = {freqExponent[u][0], freqExponent[u][1]};
        V2 f = s.frequencyHz * phaser::Exp4Poly(ea);
        f = f > maxF ? maxF : f;
        arg[u] = f * s.angleFactor;
    }
    for (int u = 0; u < count; ++u) {
        const V2 eb = {notchExponent[u][0], notchExponent[u][1]};
        width[u] = s.baseWidth * phaser::Exp10Poly(eb);
    }
    for (int u = 0; u < count; ++u) {
        const V2 x = arg[u];
        const V2i upper = x > quarterPi;
        V2 n, d;
        FastTanRational(upper ? kFastTanHalfPi - x : x, &n, &d);
        const V2 kn = upper ? d : n, kd = upper ? n : d;
        const V2 nn = kn * kn, dd = kd * kd, wnd = width[u] * kn * kd;
        const V2 inv = 1.0 / (dd + wnd + nn);
        b0[u] = (dd - wnd + nn) * inv;
        b1[u] = 2.0 * (nn - dd) * inv;
    }
}

// Where the frame loop reads its input: channel 1's offset within a frame and the frame stride
// (a silent block reads one frame of zeros over and over).
const float kSilentFrame[2] = {0.0f, 0.0f};

} // namespace

bool PhaserDsp::historiesShared(int sections) const {
    // Section s + 1's input history is section s's output history, bit for bit.
    for (int c = 0; c < m_outChannels; ++c)
        for (int s = 0; s + 1 < sections; ++s) {
            const BiquadState& a = m_state[c][s];
            const BiquadState& b = m_state[c][s + 1];
            if (std::memcmp(&a.y1, &b.x1, sizeof(double)) != 0 ||
                std::memcmp(&a.y2, &b.x2, sizeof(double)) != 0)
                return false;
        }
    return true;
}

// N sections, unrolled so that the histories stay in registers. Each section is the all-pass
// design (b2 = 1, a1 = -b1, a2 = -b0):
//   y = b0 x + b1 x1 + x2 - b1 y1 - b0 y2,
// An output below the flush level is stored as 0 in the histories (the feedback never holds a
// denormal number). Shared: the histories are those at the N + 1 boundaries of the cascade
// (section s + 1's input history is section s's output history), as they are from two frames
// after any change of the cascade on; the terms of the frames before are summed first and y1's
// last, so that the chain from one frame to the next is one product, one difference and the
// flush, and the next section takes the value as computed (the flush stays off the chain
// through the cascade). Otherwise each section keeps its own four
// (a section that joined the cascade starts from a cleared input history) and passes on the
// flushed value, which makes the histories shared. With a mono output the second lane runs
// channel 0's coefficients and is neither written out nor stored.
template <int N, bool Shared> void PhaserDsp::processSections(const float* in, float* out, int frames) {
    const int outCh = m_outChannels;
    const int inCh = m_inChannels;
    const V2 dry = {m_settings.dryGain, m_settings.dryGain};
    const V2 wet = {m_settings.wetGain, m_settings.wetGain};
    // Shared: h1[s], h2[s] the boundary histories (x of section s, y of section s - 1).
    // Otherwise x1, x2, y1, y2 per section.
    constexpr int kBoundaries = Shared ? N + 1 : 1;
    constexpr int kOwn = Shared ? 1 : N;
    V2 h1[kBoundaries], h2[kBoundaries];
    V2 x1[kOwn], x2[kOwn], y1[kOwn], y2[kOwn];
    if constexpr (Shared) {
        for (int s = 0; s < N; ++s) {
            h1[s] = V2{m_state[0][s].x1, m_state[1][s].x1};
            h2[s] = V2{m_state[0][s].x2, m_state[1][s].x2};
        }
        h1[N] = V2{m_state[0][N - 1].y1, m_state[1][N - 1].y1};
        h2[N] = V2{m_state[0][N - 1].y2, m_state[1][N - 1].y2};
    } else {
        for (int s = 0; s < N; ++s) {
            const BiquadState& l = m_state[0][s];
            const BiquadState& r = m_state[1][s];
            x1[s] = V2{l.x1, r.x1};
            x2[s] = V2{l.x2, r.x2};
            y1[s] = V2{l.y1, r.y1};
            y2[s] = V2{l.y2, r.y2};
        }
    }
    const Lfo& right = m_lfo[outCh == 2 ? 1 : 0];
    V2 b0 = {m_lfo[0].section.b0, right.section.b0};
    V2 b1 = {m_lfo[0].section.b1, right.section.b1};
    const ptrdiff_t inStride = in ? inCh : 0;
    const ptrdiff_t inRight = in && inCh == 2 ? 1 : 0;
    const ptrdiff_t outRight = outCh - 1;
    int counter = m_counter;
    // The sweep runs ahead over a chunk of frames into a table of coefficients, so that the frame
    // loop calls nothing and keeps every history in registers.
    V2 tableB0[kTable], tableB1[kTable];
    double freqExponent[kTable][2], notchExponent[kTable][2];
    V2 xs[kChunk + 2], ys[kChunk];
    for (int done = 0; done < frames;) {
        const int n = frames - done < kChunk ? frames - done : kChunk;
        // Frame `first` (from the chunk's start) takes the first update, then every kUpdateFrames.
        const int first = counter - 1;
        const int updates = advanceChunk(first, n, freqExponent, notchExponent);
        if (updates > 0) {
            DesignSweep(m_settings, freqExponent, notchExponent, updates, tableB0, tableB1);
            for (int c = 0; c < outCh; ++c) {
                const double last0 = tableB0[updates - 1][c], last1 = tableB1[updates - 1][c];
                m_lfo[c].section = BiquadSection{last0, last1, 1.0, -last1, -last0};
            }
        }
        counter = updates ? phaser::kUpdateFrames - (n - 1 - (first + (updates - 1) * phaser::kUpdateFrames))
                          : counter - n;
        // The chunk's input as doubles behind the two frames before it (section 0's input
        // history), and the cascade's output, so that the frame loop holds only the histories
        // inside the cascade and the coefficients in registers.
        const float* frameIn = in ? in + static_cast<ptrdiff_t>(done) * inCh : kSilentFrame;
        if constexpr (Shared) {
            xs[0] = h2[0];
            xs[1] = h1[0];
        }
        for (int i = 0; i < n; ++i, frameIn += inStride)
            xs[i + 2] = V2{frameIn[0], frameIn[inRight]};
        int next = first, update = 0;
        for (int i = 0; i < n; ++i) {
            if (i == next) {
                b0 = tableB0[update];
                b1 = tableB1[update];
                ++update;
                next += phaser::kUpdateFrames;
            }
            V2 y = xs[i + 2];
            if constexpr (Shared) {
                for (int s = 0; s < N; ++s) {
                    const V2 in1 = s == 0 ? xs[i + 1] : h1[s];
                    const V2 in2 = s == 0 ? xs[i] : h2[s];
                    const V2 rest = b1 * in1 + in2 - b0 * h2[s + 1];
                    const V2 v = (b0 * y + rest) - b1 * h1[s + 1];
                    if (s > 0) {
                        h2[s] = h1[s];
                        h1[s] = FlushBelow(y, kSectionFlush);
                    }
                    y = v;
                }
                h2[N] = h1[N];
                h1[N] = FlushBelow(y, kSectionFlush);
            } else {
                for (int s = 0; s < N; ++s) {
                    const V2 rest = b1 * x1[s] + x2[s] - b0 * y2[s];
                    const V2 v = FlushBelow((b0 * y + rest) - b1 * y1[s], kSectionFlush);
                    x2[s] = x1[s];
                    x1[s] = y;
                    y2[s] = y1[s];
                    y1[s] = v;
                    y = v;
                }
            }
            ys[i] = y;
        }
        if constexpr (Shared) {
            h2[0] = xs[n];
            h1[0] = xs[n + 1];
        }
        float* frameOut = out + static_cast<ptrdiff_t>(done) * outCh;
        for (int i = 0; i < n; ++i, frameOut += outCh) {
            const V2 o = dry * xs[i + 2] + wet * ys[i];
            // Channel 1 first: a mono output's one sample is channel 0's.
            frameOut[outRight] = static_cast<float>(o[1]);
            frameOut[0] = static_cast<float>(o[0]);
        }
        done += n;
    }
    m_counter = counter;
    for (int s = 0; s < N; ++s)
        for (int c = 0; c < outCh; ++c) {
            if constexpr (Shared)
                m_state[c][s] = BiquadState{h1[s][c], h2[s][c], h1[s + 1][c], h2[s + 1][c]};
            else
                m_state[c][s] = BiquadState{x1[s][c], x2[s][c], y1[s][c], y2[s][c]};
        }
}

template <int N> void PhaserDsp::processCascade(const float* in, float* out, int frames) {
    // Two frames on each section's own histories make them shared again.
    if (!historiesShared(N)) {
        const int n = frames < 2 ? frames : 2;
        processSections<N, false>(in, out, n);
        if (in) in += static_cast<ptrdiff_t>(n) * m_inChannels;
        out += static_cast<ptrdiff_t>(n) * m_outChannels;
        frames -= n;
    }
    if (frames > 0) processSections<N, true>(in, out, frames);
}

void PhaserDsp::process(const float* in, float* out, int frames) {
    switch (m_settings.sectionCount) {
    case 1:
        return processCascade<1>(in, out, frames);
    case 2:
        return processCascade<2>(in, out, frames);
    case 3:
        return processCascade<3>(in, out, frames);
    case 4:
        return processCascade<4>(in, out, frames);
    case 5:
        return processCascade<5>(in, out, frames);
    case 6:
        return processCascade<6>(in, out, frames);
    case 7:
        return processCascade<7>(in, out, frames);
    default:
        return processCascade<8>(in, out, frames);
    }
}
