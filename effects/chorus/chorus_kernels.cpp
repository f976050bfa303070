// The chorus's block routine, one body built for the baseline processor and for AVX2, whose wider
// registers take more frames per operation; both run the same operations frame by frame, so which
// of them runs does not change the output.
#include "chorus_dsp.h"

#include "simd/target.h"

namespace {

constexpr int kChunk = 64;

// A chunk of frames goes through in passes, so that the arithmetic of every voice runs over
// independent frames (loops the compiler vectorises) and only the LFO steps go frame by frame.
// Within a chunk the frames are held last first (index j is frame n - 1 - j), the order in which
// the line holds them: frame n - 1 - j is written at last + j, `last` the write position of the
// chunk's last frame, so that a voice whose delay keeps one whole number of frames (or steps once
// to the next) within the chunk reads it as runs of neighbouring samples.
template <int ChannelVoices, int PannedVoices, int OutChannels> class ChorusChunks {
public:
    // The LFOs that run: each output channel's channel voices, then the panned voices.
    static constexpr int kChannelLfos = ChannelVoices * OutChannels;
    static constexpr int kLfos = kChannelLfos + PannedVoices;

    ZEPH_SIMD_INLINE ChorusChunks(const ChorusSettings& s, float* const (&lines)[2], int length, int write,
                                  const FoldingLfo (&channelLfo)[2][2], const FoldingLfo (&pannedLfo)[2])
        : m_length(length), m_longest(length - 1.0), m_depth(s.modDepth), m_lines{lines[0], lines[1]},
          m_write(write), m_dry(static_cast<float>(s.dryGain)) {
        for (int c = 0; c < OutChannels; ++c)
            for (int v = 0; v < ChannelVoices; ++v) {
                m_lfo[c * ChannelVoices + v] = channelLfo[c][v];
                m_increment[c * ChannelVoices + v] = s.channelIncrement[v];
                m_base[c * ChannelVoices + v] = s.channelDelay[v];
            }
        for (int v = 0; v < PannedVoices; ++v) {
            m_lfo[kChannelLfos + v] = pannedLfo[v];
            m_increment[kChannelLfos + v] = s.pannedIncrement[v];
            m_base[kChannelLfos + v] = s.pannedDelay[v];
        }
        // The voices are mixed in single precision, in one order whichever way a chunk goes: the
        // channel voices, then the panned voices, then the dry input.
        for (int c = 0; c < OutChannels; ++c)
            for (int v = 0; v < ChannelVoices; ++v)
                m_gain[c * ChannelVoices + v][0] = static_cast<float>(s.gains[c][2 + v]);
        for (int v = 0; v < PannedVoices; ++v)
            for (int c = 0; c < OutChannels; ++c)
                m_gain[kChannelLfos + v][c] = static_cast<float>(s.gains[c][v]);
    }

    ZEPH_SIMD_INLINE void run(const float* in, int inStride, int inOffset1, float* out, int frames) {
        for (int done = 0; done < frames;) {
            // At most a line's length, so that a frame's positions wrap at most once.
            int n = frames - done < kChunk ? frames - done : kChunk;
            n = n < m_length ? n : m_length;
            checkReach();
            stepLfos(n);
            // The chunk's last write position (frame n - 1).
            const int last = m_write - (n - 1) < 0 ? m_write - (n - 1) + m_length : m_write - (n - 1);
            m_write = last == 0 ? m_length - 1 : last - 1;
            readInput(in, inStride, inOffset1, done, n);
            if (m_clear) writeChunk(last, n);
            for (int l = 0; l < kLfos; ++l)
                readVoice(l, last, n);
            if (!m_clear) readFrameByFrame(last, n);
            // The output: the dry input and the voices' interpolated reads, weighted.
            for (int k = 0; k < n; ++k)
                for (int c = 0; c < OutChannels; ++c)
                    out[(done + k) * OutChannels + c] = m_dry * m_x[c][n - 1 - k] + m_wet[c][n - 1 - k];
            done += n;
        }
    }

    ZEPH_SIMD_INLINE void store(int& write, FoldingLfo (&channelLfo)[2][2],
                                FoldingLfo (&pannedLfo)[2]) const {
        write = m_write;
        for (int c = 0; c < OutChannels; ++c)
            for (int v = 0; v < ChannelVoices; ++v)
                channelLfo[c][v] = m_lfo[c * ChannelVoices + v];
        for (int v = 0; v < PannedVoices; ++v)
            pannedLfo[v] = m_lfo[kChannelLfos + v];
    }

private:
    // Whether any delay of the chunk can leave [1, longest]: within it each LFO's signed depth is
    // the one it has now or, after a fold, +-depth, and the sine polynomial stays within
    // kSinePolynomialPeak. Only then are the delays clamped (NaN settings included). Whether every
    // read of the chunk lies further back than the chunk's own writes reach from its end: then the
    // chunk's inputs go into the lines first and each voice reads the chunk through at once.
    ZEPH_SIMD_INLINE void checkReach() {
        bool inside = true, clear = true;
        for (int l = 0; l < kLfos; ++l) {
            const double now = m_lfo[l].signedDepth < 0.0 ? -m_lfo[l].signedDepth : m_lfo[l].signedDepth;
            const double reach = kSinePolynomialPeak * (now > m_depth ? now : m_depth);
            inside = inside && m_base[l] - reach >= 1.0 && m_base[l] + reach <= m_longest;
            clear = clear && m_base[l] + reach <= m_longest - kChunk;
        }
        m_inside = inside;
        m_clear = clear && inside;
    }

    // The LFOs' steps. Where no LFO reaches its fold within the chunk (a margin of two steps, far
    // above the rounding of the sums), additions with the signed depths as they are; otherwise, at
    // a fold the signed depth takes the current depth in the new direction.
    ZEPH_SIMD_INLINE void stepLfos(int n) {
        bool steady = true;
        for (int l = 0; l < kLfos; ++l)
            steady = steady && m_lfo[l].position + (n + 2) * m_increment[l] < kSineFold.limit;
        m_steady = steady;
        if (steady) {
            double at[kLfos];
            for (int l = 0; l < kLfos; ++l)
                at[l] = m_lfo[l].position;
            for (int k = 0; k < n; ++k)
                for (int l = 0; l < kLfos; ++l) {
                    at[l] += m_increment[l];
                    m_position[l][n - 1 - k] = at[l];
                }
            for (int l = 0; l < kLfos; ++l)
                m_lfo[l].position = at[l];
        } else {
            for (int k = 0; k < n; ++k)
                for (int l = 0; l < kLfos; ++l) {
                    if (m_lfo[l].step(m_increment[l], kSineFold)) m_lfo[l].renew(m_depth);
                    m_position[l][n - 1 - k] = m_lfo[l].position;
                    m_signedDepth[l][n - 1 - k] = m_lfo[l].signedDepth;
                }
        }
    }

    ZEPH_SIMD_INLINE void readInput(const float* in, int inStride, int inOffset1, int done, int n) {
        if (inStride == 2 && inOffset1 == 1) {
            const float* const from = in + 2 * done;
            for (int k = 0; k < n; ++k) {
                m_x[0][n - 1 - k] = from[2 * k];
                m_x[1][n - 1 - k] = from[2 * k + 1];
            }
        } else {
            for (int k = 0; k < n; ++k) {
                const int i = done + k;
                m_x[0][n - 1 - k] = in[i * inStride];
                m_x[1][n - 1 - k] = in[i * inStride + inOffset1];
            }
        }
    }

    // The chunk's inputs into the lines: up to the line's end, then from its start.
    ZEPH_SIMD_INLINE void writeChunk(int last, int n) {
        for (int c = 0; c < OutChannels; ++c) {
            const int before = m_length - last < n ? m_length - last : n;
            float* const line = m_lines[c];
            for (int j = 0; j < before; ++j)
                line[last + j] = m_x[c][j];
            for (int j = before; j < n; ++j)
                line[last + j - m_length] = m_x[c][j];
        }
    }

    // The swept delay of LFO l, at least one frame (a shorter read would take the slot about to be
    // written) and inside the line (the settings keep every read inside at the rates a filter
    // accepts; NaN goes to one frame).
    ZEPH_SIMD_INLINE void delaysOf(int l, int n, double* delay) const {
        if (m_steady) {
            const double swing = m_lfo[l].signedDepth;
            for (int j = 0; j < n; ++j)
                delay[j] = m_base[l] + swing * SinePolynomial(m_position[l][j]);
        } else {
            for (int j = 0; j < n; ++j)
                delay[j] = m_base[l] + m_signedDepth[l][j] * SinePolynomial(m_position[l][j]);
        }
        if (!m_inside)
            for (int j = 0; j < n; ++j) {
                const double d = delay[j] >= 1.0 ? delay[j] : 1.0;
                delay[j] = d <= m_longest ? d : m_longest;
            }
    }

    // Voice l's reads of the chunk: its delays' whole frames (floor: d is at least 1) and the
    // share of the later frame; where the chunk is in the lines already, summed into the wet
    // sums, else its taps kept for the frame-by-frame pass.
    ZEPH_SIMD_INLINE void readVoice(int l, int last, int n) {
        double delay[kChunk];
        delaysOf(l, n, delay);
        int low = m_length, high = 0;
        for (int j = 0; j < n; ++j) {
            const int w = static_cast<int>(delay[j]);
            m_whole[j] = w;
            m_share[l][j] = static_cast<float>(delay[j] - w);
            low = w < low ? w : low;
            high = w > high ? w : high;
        }
        const int from = last + low;
        if (m_clear && high - low <= 1 && from + n + 1 < m_length) {
            readRuns(l, from, low, n);
            return;
        }
        // Otherwise read position by position: the samples floor(d) and floor(d) + 1 frames
        // before the frame's write position.
        for (int j = 0; j < n; ++j) {
            int w = last + j;
            w = w >= m_length ? w - m_length : w;
            int r = w + m_whole[j];
            r = r >= m_length ? r - m_length : r;
            int r2 = r + 1;
            r2 = r2 >= m_length ? r2 - m_length : r2;
            m_tap[l][j] = r;
            m_tap2[l][j] = r2;
        }
        if (m_clear)
            for (int c = firstChannel(l); c < endChannel(l); ++c) {
                const float* const line = m_lines[c];
                const float g = m_gain[l][l < kChannelLfos ? 0 : c];
                float* const acc = m_wet[c];
                const bool first = startsSum(l);
                for (int j = 0; j < n; ++j) {
                    const float a = line[m_tap[l][j]], b = line[m_tap2[l][j]];
                    const float t = g * (a + m_share[l][j] * (b - a));
                    acc[j] = first ? t : acc[j] + t;
                }
            }
    }

    // Runs of neighbouring samples: frame j reads the sample at from + j + step[j], where step[j]
    // is 0 or 1, and the sample after it.
    ZEPH_SIMD_INLINE void readRuns(int l, int from, int low, int n) {
        int step[kChunk];
        for (int j = 0; j < n; ++j)
            step[j] = m_whole[j] - low;
        for (int c = firstChannel(l); c < endChannel(l); ++c) {
            const float* const line = m_lines[c] + from;
            const float g = m_gain[l][l < kChannelLfos ? 0 : c];
            float* const acc = m_wet[c];
            const float* const f = m_share[l];
            if (startsSum(l))
                for (int j = 0; j < n; ++j) {
                    const float s0 = line[j], s1 = line[j + 1], s2 = line[j + 2];
                    const float a = step[j] ? s1 : s0, b = step[j] ? s2 : s1;
                    acc[j] = g * (a + f[j] * (b - a));
                }
            else
                for (int j = 0; j < n; ++j) {
                    const float s0 = line[j], s1 = line[j + 1], s2 = line[j + 2];
                    const float a = step[j] ? s1 : s0, b = step[j] ? s2 : s1;
                    acc[j] += g * (a + f[j] * (b - a));
                }
        }
    }

    // Frame by frame: all reads, then each line takes its input.
    ZEPH_SIMD_INLINE void readFrameByFrame(int last, int n) {
        for (int j = n - 1; j >= 0; --j) {
            float acc[2] = {0.0f, 0.0f};
            for (int l = 0; l < kLfos; ++l)
                for (int c = l < kChannelLfos ? l / ChannelVoices : 0;
                     c < (l < kChannelLfos ? l / ChannelVoices + 1 : OutChannels); ++c) {
                    const float a = m_lines[c][m_tap[l][j]], b = m_lines[c][m_tap2[l][j]];
                    acc[c] += m_gain[l][l < kChannelLfos ? 0 : c] * (a + m_share[l][j] * (b - a));
                }
            int w = last + j;
            w = w >= m_length ? w - m_length : w;
            for (int c = 0; c < OutChannels; ++c) {
                m_lines[c][w] = m_x[c][j];
                m_wet[c][j] = acc[c];
            }
        }
    }

    // The channels voice l sums into, and whether it starts their sums (each channel's first
    // channel voice: 0 + t is t).
    static constexpr int firstChannel(int l) { return l < kChannelLfos ? l / ChannelVoices : 0; }
    static constexpr int endChannel(int l) { return l < kChannelLfos ? l / ChannelVoices + 1 : OutChannels; }
    static constexpr bool startsSum(int l) { return l < kChannelLfos && l % ChannelVoices == 0; }

    const int m_length;
    const double m_longest;
    const double m_depth;
    float* const m_lines[2];
    int m_write;
    FoldingLfo m_lfo[kLfos];
    double m_increment[kLfos], m_base[kLfos];
    const float m_dry;
    float m_gain[kLfos][2];
    bool m_inside = true, m_clear = true, m_steady = true;
    double m_position[kLfos][kChunk], m_signedDepth[kLfos][kChunk];
    float m_share[kLfos][kChunk];
    int m_whole[kChunk], m_tap[kLfos][kChunk], m_tap2[kLfos][kChunk];
    float m_x[2][kChunk], m_wet[2][kChunk];
};

} // namespace

template <int ChannelVoices, int PannedVoices, int OutChannels>
ZEPH_SIMD_INLINE void ChorusDsp::run(const float* in, int inStride, int inOffset1, float* out, int frames) {
    ChorusChunks<ChannelVoices, PannedVoices, OutChannels> chunks(m_settings, m_line, m_length, m_write,
                                                                  m_channelLfo, m_pannedLfo);
    chunks.run(in, inStride, inOffset1, out, frames);
    chunks.store(m_write, m_channelLfo, m_pannedLfo);
}

template <int ChannelVoices, int PannedVoices, int OutChannels>
void ChorusDsp::runBaseline(const float* in, int inStride, int inOffset1, float* out, int frames) {
    run<ChannelVoices, PannedVoices, OutChannels>(in, inStride, inOffset1, out, frames);
}

template <int ChannelVoices, int PannedVoices, int OutChannels>
ZEPH_TARGET_AVX2 void ChorusDsp::runWide(const float* in, int inStride, int inOffset1, float* out,
                                         int frames) {
    run<ChannelVoices, PannedVoices, OutChannels>(in, inStride, inOffset1, out, frames);
}

template <int ChannelVoices, int PannedVoices, int OutChannels>
void ChorusDsp::runFor(const float* in, int inStride, int inOffset1, float* out, int frames) {
    if (m_wide)
        runWide<ChannelVoices, PannedVoices, OutChannels>(in, inStride, inOffset1, out, frames);
    else
        runBaseline<ChannelVoices, PannedVoices, OutChannels>(in, inStride, inOffset1, out, frames);
}

#define CHORUS_RUN_FOR(ChannelVoices, PannedVoices, OutChannels)                                             \
    template void ChorusDsp::runFor<ChannelVoices, PannedVoices, OutChannels>(const float*, int, int,        \
                                                                              float*, int);
CHORUS_RUN_FOR(1, 0, 1)
CHORUS_RUN_FOR(1, 0, 2)
CHORUS_RUN_FOR(2, 0, 1)
CHORUS_RUN_FOR(2, 0, 2)
CHORUS_RUN_FOR(1, 2, 1)
CHORUS_RUN_FOR(1, 2, 2)
CHORUS_RUN_FOR(2, 2, 1)
CHORUS_RUN_FOR(2, 2, 2)
#undef CHORUS_RUN_FOR
