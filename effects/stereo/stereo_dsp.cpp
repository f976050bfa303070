#include "stereo_dsp.h"

#include <cmath>
#include <cstring>

#include "cpu_features.h"

namespace {

constexpr double kLowpassFlush = 1e-12;

} // namespace

bool StereoDsp::prepare(double sampleRateHz, int inChannels, int outChannels) {
    release();
    const double fs = sampleRateHz > 0.0 ? sampleRateHz : 44100.0;
    const int spatialFrames = stereo::SpatialLineFrames(fs);
    if (!m_phase.allocate(stereo::PhaseLineFrames(fs)) || !m_spatial[0].allocate(spatialFrames) ||
        !m_spatial[1].allocate(spatialFrames)) {
        release();
        return false;
    }
    m_inChannels = inChannels;
    m_outChannels = outChannels;
    memset(m_xHistory, 0, sizeof m_xHistory);
    memset(m_lowHistory, 0, sizeof m_lowHistory);
    m_tail.arm(0);
    return true;
}

void StereoDsp::release() {
    m_phase.release();
    m_spatial[0].release();
    m_spatial[1].release();
}

void StereoDsp::setOutChannels(int outChannels) {
    if (outChannels == 1 || outChannels == 2) m_outChannels = outChannels;
}

void StereoDsp::configure(const StereoSettings& settings) {
    m_settings = settings;
    // The lines were sized for the rate given to prepare; never read beyond them.
    const int phaseMax = m_phase.length();
    const int spatialMax = m_spatial[0].length() - 1;
    if (m_settings.phaseDelay > phaseMax) m_settings.phaseDelay = phaseMax;
    for (int& d : m_settings.spatialDelay)
        if (d > spatialMax) d = spatialMax > 0 ? spatialMax : 0;

    // low[n] = b0 x[n] + b1 x[n-1] + a1 low[n-1], unrolled eight times: x[n-k] is weighted by
    // a1^k b0 + a1^(k-1) b1 (by b0 alone for k = 0, by a1^7 b1 alone for k = 8).
    const double b0 = m_settings.lowpass.b0, b1 = m_settings.lowpass.b1, a1 = m_settings.lowpass.a1;
    double power = 1.0; // a1^(k-1)
    m_lowpass.taps[0] = b0;
    for (int k = 1; k < kLowpassStep; ++k) {
        m_lowpass.taps[k] = power * a1 * b0 + power * b1;
        power *= a1;
    }
    m_lowpass.taps[kLowpassStep] = power * b1;
    m_lowpass.feedback = power * a1;
}

namespace {

constexpr int kStep = StereoDsp::kLowpassStep;
constexpr int kChunk = 256; // frames a pass of the block routine takes at most

// The split's coefficients and the centre's gains.
struct Split {
    double taps[kStep + 1];
    double feedback, dry, lowGain, highGain;
};

// One chunk of frames: the buffers, the split's history, the settings and the lines' positions at
// its start. The routine walks each line in runs between its wraps.
struct Chunk {
    const float* in; // nullptr: silence
    float* out;
    int frames; // 1..kChunk
    double* xHistory;
    double* lowHistory;
    Split split;
    double side[2];
    float* phase;
    int phaseLength, phaseWrite, phaseRead; // phaseRead == phaseWrite: a delay of the whole line
    float* spatial[2];
    int spatialLength, spatialWrite, spatialRead[2];
};

int smallest(int a, int b) {
    return a < b ? a : b;
}

// The position `frames` after `position` on a line of `length`: where the sample written that many
// frames before the one at `position` lies.
int wrapped(int position, int frames, int length) {
    const int r = position + frames;
    return r >= length ? r - length : r;
}

// A position moved down by `frames` (at most `length`), as the line advances.
int advanced(int position, int frames, int length) {
    const int p = position - frames;
    return p < 0 ? p + length : p;
}

// One run of a line between wraps, positions running downwards: frame k writes at write - k and
// reads at read - k. No position wraps within a run, so a read position is written in the run by
// at most one frame: an earlier one where read > write (the run's writes come first), a later one
// where read < write (its reads come first); where the two meet, `meetReadsFirst` says which of a
// frame's own read and write comes first.
template <class Reads, class Writes>
__attribute__((always_inline)) inline void CrossRun(int write, int read, bool meetReadsFirst, Reads reads,
                                                    Writes writes) {
    const bool readsFirst = read < write || (read == write && meetReadsFirst);
    if (readsFirst) reads();
    writes();
    if (!readsFirst) reads();
}

// W frames side by side: their doubles, a mask of them, their floats.
template <int W> struct Lanes;
template <> struct Lanes<1> {
    typedef double Doubles __attribute__((vector_size(8)));
    typedef long long Mask __attribute__((vector_size(8)));
    typedef float Floats __attribute__((vector_size(4)));
};
template <> struct Lanes<2> {
    typedef double Doubles __attribute__((vector_size(16)));
    typedef long long Mask __attribute__((vector_size(16)));
    typedef float Floats __attribute__((vector_size(8)));
};
template <> struct Lanes<4> {
    typedef double Doubles __attribute__((vector_size(32)));
    typedef long long Mask __attribute__((vector_size(32)));
    typedef float Floats __attribute__((vector_size(16)));
};
template <> struct Lanes<8> {
    typedef double Doubles __attribute__((vector_size(64)));
    typedef long long Mask __attribute__((vector_size(64)));
    typedef float Floats __attribute__((vector_size(32)));
};

// The split of W successive frames and their centre, from the inputs xk[-8..W) and the low band
// eight frames before each (`back`, which becomes theirs): low band, high band (as the phase line
// keeps it) and centre into low, high and centre.
template <int W>
__attribute__((always_inline)) inline void SplitStep(const Split& p, const double* xk,
                                                     typename Lanes<W>::Doubles& back, double* low,
                                                     float* high, double* centre) {
    typedef typename Lanes<W>::Doubles V;
    typedef typename Lanes<W>::Mask M;
    typedef typename Lanes<W>::Floats F;
    // x[k + j], at any alignment.
    const auto in = [xk](V& v, int j) { memcpy(&v, xk + j, sizeof v); };
    V x, earlier;
    in(x, 0);
    V s = p.taps[0] * x;
    for (int j = 1; j <= kStep; ++j) {
        in(earlier, -j);
        s += p.taps[j] * earlier;
    }
    const V v = p.feedback * back + s;
    const M magnitude = M{} + 0x7fffffffffffffffLL;
    const M tiny = reinterpret_cast<V>(reinterpret_cast<M>(v) & magnitude) < kLowpassFlush;
    const V l = reinterpret_cast<V>(reinterpret_cast<M>(v) & ~tiny);
    back = l;
    const V h = x - l;
    const F hf = __builtin_convertvector(h, F);
    const V c = p.dry * x + p.lowGain * l + p.highGain * h;
    memcpy(low, &l, sizeof l);
    memcpy(high, &hf, sizeof hf);
    memcpy(centre, &c, sizeof c);
}

// The split of a chunk and its centre, from the inputs xs[-8..n) and the low band lows[-8..0).
// W frames a step: the low band eight frames back is held in registers rather than read back from
// the store just made, which would put a store and a load into every step of the recursion. The
// frames past the last whole eight take the same operations one at a time.
template <int W>
__attribute__((always_inline)) inline void SplitChunk(const Split& p, const double* xs, double* lows,
                                                      float* high, double* centre, int n) {
    constexpr int R = kStep / W;
    static_assert(R * W == kStep, "a whole number of vectors in the low band's reach");
    typename Lanes<W>::Doubles back[R];
    for (int r = 0; r < R; ++r)
        memcpy(&back[r], lows - kStep + r * W, sizeof back[r]);
    int k = 0;
    for (; k + kStep <= n; k += kStep) {
#pragma GCC unroll 4
        for (int r = 0; r < R; ++r) {
            const int at = k + r * W;
            SplitStep<W>(p, xs + at, back[r], lows + at, high + at, centre + at);
        }
    }
    for (; k < n; ++k) {
        typename Lanes<1>::Doubles one;
        memcpy(&one, lows + k - kStep, sizeof one);
        SplitStep<1>(p, xs + k, one, lows + k, high + k, centre + k);
    }
}

// The block routine for the baseline, the AVX2 and the AVX-512 builds alike. Each pass is a loop
// over independent frames, the low band's included (it reaches eight frames back), with the same
// operations in every build (no fused multiply-add is enabled), so all give the same samples to the
// bit, whatever the width and the partitioning of the blocks.
template <int InChannels, int OutChannels, int W>
__attribute__((always_inline)) inline void RunChunk(Chunk& c) {
    alignas(64) double x[kStep + kChunk];
    alignas(64) double low[kStep + kChunk];
    alignas(64) double centre[kChunk];
    alignas(64) float high[kChunk];
    alignas(64) float sides[2][kChunk];
    alignas(64) float heard[2][kChunk];
    const int n = c.frames;

    memcpy(x, c.xHistory, sizeof(double) * kStep);
    double* const xs = x + kStep;
    if (c.in) {
        const float* in = c.in;
        for (int k = 0; k < n; ++k)
            xs[k] = InChannels == 1 ? in[k] : 0.5 * (static_cast<double>(in[2 * k]) + in[2 * k + 1]);
    } else {
        for (int k = 0; k < n; ++k)
            xs[k] = 0.0;
    }

    // The split, and the centre: dry + low + 0.6 high, scaled.
    memcpy(low, c.lowHistory, sizeof(double) * kStep);
    double* const lows = low + kStep;
    SplitChunk<W>(c.split, xs, lows, high, centre, n);
    memcpy(c.xHistory, xs + n - kStep, sizeof(double) * kStep);
    memcpy(c.lowHistory, lows + n - kStep, sizeof(double) * kStep);

    // The phase line: a frame reads the high band `delay` frames back before it writes its own, so a
    // delay of the whole line reads the sample about to be overwritten. What it reads goes to the
    // two sides at once, with opposite signs.
    const double sideL = c.side[0], sideR = c.side[1];
    for (int done = 0, write = c.phaseWrite, read = c.phaseRead; done < n;) {
        const int m = smallest(smallest(n - done, write + 1), read + 1);
        float* const line = c.phase;
        CrossRun(
            write, read, true,
            [&] {
                for (int k = 0; k < m; ++k) {
                    const double d = line[read - k];
                    sides[0][done + k] = static_cast<float>(centre[done + k] + sideL * d);
                    sides[1][done + k] = static_cast<float>(centre[done + k] + sideR * d);
                }
            },
            [&] {
                for (int k = 0; k < m; ++k)
                    line[write - k] = high[done + k];
            });
        write = advanced(write, m, c.phaseLength);
        read = advanced(read, m, c.phaseLength);
        done += m;
    }

    // The spatial lines: a frame writes, then reads `delay` frames back, so a delay of 0 hears the
    // frame just written (and reads nothing).
    const float* heardBy[2];
    for (int side = 0; side < 2; ++side) {
        float* const line = c.spatial[side];
        const float* const written = sides[side];
        const bool now = c.spatialRead[side] == c.spatialWrite;
        heardBy[side] = now ? written : heard[side];
        for (int done = 0, write = c.spatialWrite, read = c.spatialRead[side]; done < n;) {
            const int m = smallest(smallest(n - done, write + 1), read + 1);
            CrossRun(
                write, read, false,
                [&] {
                    if (now) return;
                    for (int k = 0; k < m; ++k)
                        heard[side][done + k] = line[read - k];
                },
                [&] {
                    for (int k = 0; k < m; ++k)
                        line[write - k] = written[done + k];
                });
            write = advanced(write, m, c.spatialLength);
            read = advanced(read, m, c.spatialLength);
            done += m;
        }
    }
    float* const out = c.out;
    const float* const left = heardBy[0];
    const float* const right = heardBy[1];
    if (OutChannels == 2) {
        for (int k = 0; k < n; ++k) {
            out[2 * k] = left[k];
            out[2 * k + 1] = right[k];
        }
    } else {
        for (int k = 0; k < n; ++k)
            out[k] = left[k];
    }
}

using ChunkRoutine = void (*)(Chunk&);

template <int InChannels, int OutChannels> void RunChunkBaseline(Chunk& c) {
    RunChunk<InChannels, OutChannels, 2>(c);
}

template <int InChannels, int OutChannels> __attribute__((target("avx2"))) void RunChunkAvx2(Chunk& c) {
    RunChunk<InChannels, OutChannels, 4>(c);
}

template <int InChannels, int OutChannels> __attribute__((target("avx512f"))) void RunChunkAvx512(Chunk& c) {
    RunChunk<InChannels, OutChannels, 8>(c);
}

// The build of `width` frames a step, by input and output channels; nullptr where there is none.
ChunkRoutine RoutineOfWidth(int width, bool stereoIn, bool stereoOut) {
    static const ChunkRoutine baseline[2][2] = {{&RunChunkBaseline<1, 1>, &RunChunkBaseline<1, 2>},
                                                {&RunChunkBaseline<2, 1>, &RunChunkBaseline<2, 2>}};
    static const ChunkRoutine avx2[2][2] = {{&RunChunkAvx2<1, 1>, &RunChunkAvx2<1, 2>},
                                            {&RunChunkAvx2<2, 1>, &RunChunkAvx2<2, 2>}};
    static const ChunkRoutine avx512[2][2] = {{&RunChunkAvx512<1, 1>, &RunChunkAvx512<1, 2>},
                                              {&RunChunkAvx512<2, 1>, &RunChunkAvx512<2, 2>}};
    if (width == 8 && CpuHasAvx512()) return avx512[stereoIn][stereoOut];
    if (width == 4 && CpuHasAvx2()) return avx2[stereoIn][stereoOut];
    if (width == 2) return baseline[stereoIn][stereoOut];
    return nullptr;
}

} // namespace

void StereoDsp::process(const float* in, float* out, int frames) {
    processOfWidth(CpuHasAvx512() ? 8 : CpuHasAvx2() ? 4 : 2, in, out, frames);
}

bool StereoDsp::processOfWidth(int width, const float* in, float* out, int frames) {
    const ChunkRoutine run = RoutineOfWidth(width, m_inChannels == 2, m_outChannels == 2);
    if (!run) return false;
    const StereoSettings& s = m_settings;
    Chunk c{};
    c.xHistory = m_xHistory;
    c.lowHistory = m_lowHistory;
    memcpy(c.split.taps, m_lowpass.taps, sizeof c.split.taps);
    c.split.feedback = m_lowpass.feedback;
    c.split.dry = s.dryGain;
    c.split.lowGain = s.lowGain;
    c.split.highGain = s.highGain;
    c.side[0] = s.sideGain[0];
    c.side[1] = s.sideGain[1];
    c.phase = m_phase.data();
    c.phaseLength = m_phase.length();
    c.spatial[0] = m_spatial[0].data();
    c.spatial[1] = m_spatial[1].data();
    c.spatialLength = m_spatial[0].length();
    const int inStep = m_inChannels;
    const int outStep = m_outChannels;
    for (int done = 0; done < frames;) {
        const int n = smallest(frames - done, kChunk);
        c.in = in ? in + done * inStep : nullptr;
        c.out = out + done * outStep;
        c.frames = n;
        c.phaseWrite = m_phase.writePosition();
        c.phaseRead = wrapped(c.phaseWrite, s.phaseDelay, c.phaseLength);
        c.spatialWrite = m_spatial[0].writePosition();
        c.spatialRead[0] = wrapped(c.spatialWrite, s.spatialDelay[0], c.spatialLength);
        c.spatialRead[1] = wrapped(c.spatialWrite, s.spatialDelay[1], c.spatialLength);
        run(c);
        // A chunk may be longer than the phase line: n frames down is n modulo its length.
        m_phase.advance(n % c.phaseLength);
        m_spatial[0].advance(n % c.spatialLength);
        m_spatial[1].advance(n % c.spatialLength);
        done += n;
    }
    return true;
}
