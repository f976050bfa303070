#include "phaser_dsp.h"

#include <cmath>
#include <cstddef>

#include "allpass.h"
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

void PhaserDsp::sweep(Lfo& lfo) const {
    const int shape = m_settings.shape;
    lfo.phase += m_settings.lfoIncrement;
    if (lfo.phase >= phaser::PhaseBound(shape)) {
        lfo.phase -= phaser::PhaseSpan(shape);
        if (shape != phaser::kShapeSaw) {
            lfo.direction = 1 - lfo.direction;
            setDepths(lfo);
        }
    }
    const double v = shape == phaser::kShapeSine ? phaser::SinePoly(lfo.phase) : lfo.phase;
    double f = m_settings.frequencyHz * phaser::Exp4Poly(v * lfo.freqDepth);
    // Below about 14.3 kHz the two-octave sweep of the highest centre would reach fs / 2, where
    // the tangent turns over and the sections become unstable.
    if (f > m_settings.maxFrequencyHz) f = m_settings.maxFrequencyHz;
    const double width = m_settings.baseWidth * phaser::Exp10Poly(v * lfo.notchDepth);
    lfo.section = DesignAllpass2(FastTan(f * m_settings.angleFactor), width);
}

namespace {

// The two channels side by side in one register pair (a GCC/Clang vector extension; SSE2 on x86).
using V2 = double __attribute__((vector_size(16)));
using V2i = long long __attribute__((vector_size(16)));

} // namespace

// N sections, unrolled so that the histories stay in registers. Each section is the all-pass
// design (b2 = 1, a1 = -b1, a2 = -b0):
//   y = b0 x + b1 x1 + x2 - b1 y1 - b0 y2,
// summed with the sample entering late and y1 last, so that the chains through a frame and from
// one frame to the next are short. Outputs below the flush level are stored as 0 (the feedback
// history never holds a denormal number); the next section takes the value as computed, so the
// flush stays off the chain through the cascade. With a mono output the second lane runs
// channel 0's coefficients and is neither written out nor stored.
template <int N> void PhaserDsp::processSections(const float* in, float* out, int frames) {
    const int outCh = m_outChannels;
    const int inCh = m_inChannels;
    const V2 dry = {m_settings.dryGain, m_settings.dryGain};
    const V2 wet = {m_settings.wetGain, m_settings.wetGain};
    const V2 flush = {kSectionFlush, kSectionFlush};
    V2 x1[N], x2[N], y1[N], y2[N];
    for (int s = 0; s < N; ++s) {
        const BiquadState& l = m_state[0][s];
        const BiquadState& r = m_state[1][s];
        x1[s] = V2{l.x1, r.x1};
        x2[s] = V2{l.x2, r.x2};
        y1[s] = V2{l.y1, r.y1};
        y2[s] = V2{l.y2, r.y2};
    }
    const Lfo& right = m_lfo[outCh == 2 ? 1 : 0];
    V2 b0 = {m_lfo[0].section.b0, right.section.b0};
    V2 b1 = {m_lfo[0].section.b1, right.section.b1};
    int counter = m_counter;
    // The sweep runs ahead over a chunk of frames into a table of coefficients, so that the frame
    // loop calls nothing and keeps every history in registers.
    constexpr int kChunk = 256;
    V2 tableB0[kChunk / phaser::kUpdateFrames + 1], tableB1[kChunk / phaser::kUpdateFrames + 1];
    for (int done = 0; done < frames;) {
        const int n = frames - done < kChunk ? frames - done : kChunk;
        // Frame `first` (from the chunk's start) takes the first update, then every kUpdateFrames.
        const int first = counter - 1;
        int updates = 0;
        for (int k = first; k < n; k += phaser::kUpdateFrames) {
            for (int c = 0; c < outCh; ++c)
                sweep(m_lfo[c]);
            tableB0[updates] = V2{m_lfo[0].section.b0, right.section.b0};
            tableB1[updates] = V2{m_lfo[0].section.b1, right.section.b1};
            ++updates;
        }
        counter = updates ? phaser::kUpdateFrames - (n - 1 - (first + (updates - 1) * phaser::kUpdateFrames))
                          : counter - n;
        int next = first, update = 0;
        const float* chunkIn = in ? in + static_cast<ptrdiff_t>(done) * inCh : nullptr;
        float* chunkOut = out + static_cast<ptrdiff_t>(done) * outCh;
        for (int i = 0; i < n; ++i) {
            if (i == next) {
                b0 = tableB0[update];
                b1 = tableB1[update];
                ++update;
                next += phaser::kUpdateFrames;
            }
            V2 x = {0.0, 0.0};
            if (chunkIn) {
                const float* frame = chunkIn + static_cast<ptrdiff_t>(i) * inCh;
                x = V2{frame[0], frame[inCh == 1 ? 0 : 1]};
            }
            V2 y = x;
            for (int s = 0; s < N; ++s) {
                const V2 rest = b1 * x1[s] + x2[s] - b0 * y2[s];
                const V2 v = (b0 * y + rest) - b1 * y1[s];
                const V2i small = (v < flush) & (v > -flush);
                x2[s] = x1[s];
                x1[s] = y;
                y2[s] = y1[s];
                y1[s] = reinterpret_cast<V2>(reinterpret_cast<V2i>(v) & ~small);
                y = v;
            }
            const V2 o = dry * x + wet * y;
            float* frameOut = chunkOut + static_cast<ptrdiff_t>(i) * outCh;
            frameOut[0] = static_cast<float>(o[0]);
            if (outCh == 2) frameOut[1] = static_cast<float>(o[1]);
        }
        done += n;
    }
    m_counter = counter;
    for (int s = 0; s < N; ++s)
        for (int c = 0; c < outCh; ++c)
            m_state[c][s] = BiquadState{x1[s][c], x2[s][c], y1[s][c], y2[s][c]};
}

void PhaserDsp::process(const float* in, float* out, int frames) {
    switch (m_settings.sectionCount) {
    case 1:
        return processSections<1>(in, out, frames);
    case 2:
        return processSections<2>(in, out, frames);
    case 3:
        return processSections<3>(in, out, frames);
    case 4:
        return processSections<4>(in, out, frames);
    case 5:
        return processSections<5>(in, out, frames);
    case 6:
        return processSections<6>(in, out, frames);
    case 7:
        return processSections<7>(in, out, frames);
    default:
        return processSections<8>(in, out, frames);
    }
}
