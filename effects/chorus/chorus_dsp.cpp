#include "chorus_dsp.h"

#include <algorithm>
#include <cstring>

#include "simd/target.h"

namespace {

const float kSilence[2] = {0.0f, 0.0f};
constexpr int kChunk = 64;

} // namespace

bool ChorusDsp::prepare(double sampleRateHz, int inChannels, int outChannels) {
    release();
    const int frames = chorus::LineFrames(sampleRateHz > 0.0 ? sampleRateHz : 44100.0);
    if (!m_storage[0].allocate(frames) || !m_storage[1].allocate(frames)) {
        release();
        return false;
    }
    m_line[0] = m_storage[0].data();
    m_line[1] = m_storage[1].data();
    m_length = frames;
    m_inChannels = inChannels;
    m_outChannels = outChannels;
    limitSimd(m_widestSimd);
    reset();
    return true;
}

void ChorusDsp::reset() {
    for (float* line : m_line)
        if (line) std::fill(line, line + m_length, 0.0f);
    m_write = 0;
    for (auto& channel : m_channelLfo)
        for (FoldingLfo& lfo : channel)
            lfo = FoldingLfo{};
    for (FoldingLfo& lfo : m_pannedLfo)
        lfo = FoldingLfo{};
    m_fresh = true;
    m_tail.arm(0);
}

void ChorusDsp::release() {
    m_storage[0].release();
    m_storage[1].release();
    m_line[0] = m_line[1] = nullptr;
    m_length = 0;
    m_write = 0;
}

void ChorusDsp::attachLines(float* line0, float* line1) {
    if (!prepared() || !line0 || !line1) return;
    m_line[0] = line0;
    m_line[1] = line1;
}

void ChorusDsp::realign() {
    for (int v = 0; v < 2; ++v)
        m_channelLfo[1][v].alignTo(m_channelLfo[0][v], m_settings.channelPhase[v], kSineFold);
}

void ChorusDsp::configure(const ChorusSettings& settings) {
    m_settings = settings;
    if (m_fresh) {
        for (auto& channel : m_channelLfo)
            for (FoldingLfo& lfo : channel)
                lfo.renew(m_settings.modDepth);
        for (FoldingLfo& lfo : m_pannedLfo)
            lfo.renew(m_settings.modDepth);
        m_fresh = false;
    }
    realign();
}

void ChorusDsp::setOutChannels(int outChannels) {
    if (outChannels < 1 || outChannels > 2 || outChannels == m_outChannels) return;
    if (outChannels == 2 && prepared()) {
        // A mono output wrote channel 0's line only.
        memcpy(m_line[1], m_line[0], sizeof(float) * static_cast<size_t>(m_length));
        realign();
    }
    m_outChannels = outChannels;
}

template <int ChannelVoices, int PannedVoices, int OutChannels>
inline __attribute__((always_inline)) void ChorusDsp::run(const float* in, int inStride, int inOffset1,
                                                          float* out, int frames) {
    const ChorusSettings& s = m_settings;
    const int length = m_length;
    const double longest = length - 1.0;
    const double depth = s.modDepth;
    float* const lines[2] = {m_line[0], m_line[1]};
    int write = m_write;
    // The LFOs that run: each output channel's channel voices, then the panned voices.
    constexpr int kChannelLfos = ChannelVoices * OutChannels;
    constexpr int kLfos = kChannelLfos + PannedVoices;
    FoldingLfo lfo[kLfos];
    double increment[kLfos], base[kLfos];
    for (int c = 0; c < OutChannels; ++c)
        for (int v = 0; v < ChannelVoices; ++v) {
            lfo[c * ChannelVoices + v] = m_channelLfo[c][v];
            increment[c * ChannelVoices + v] = s.channelIncrement[v];
            base[c * ChannelVoices + v] = s.channelDelay[v];
        }
    for (int v = 0; v < PannedVoices; ++v) {
        lfo[kChannelLfos + v] = m_pannedLfo[v];
        increment[kChannelLfos + v] = s.pannedIncrement[v];
        base[kChannelLfos + v] = s.pannedDelay[v];
    }
    // The voices are mixed in single precision, in one order whichever way a chunk goes: the
    // channel voices, then the panned voices, then the dry input.
    const float dry = static_cast<float>(s.dryGain);
    float gain[kLfos][2];
    for (int c = 0; c < OutChannels; ++c)
        for (int v = 0; v < ChannelVoices; ++v)
            gain[c * ChannelVoices + v][0] = static_cast<float>(s.gains[c][2 + v]);
    for (int v = 0; v < PannedVoices; ++v)
        for (int c = 0; c < OutChannels; ++c)
            gain[kChannelLfos + v][c] = static_cast<float>(s.gains[c][v]);

    // A chunk of frames goes through in passes, so that the arithmetic of every voice runs over
    // independent frames (loops the compiler vectorises) and only the LFO steps go frame by frame.
    // Within a chunk the frames are held last first (index j is frame n - 1 - j), the order in
    // which the line holds them: frame n - 1 - j is written at last + j, `last` the write position
    // of the chunk's last frame, so that a voice whose delay keeps one whole number of frames (or
    // steps once to the next) within the chunk reads it as runs of neighbouring samples.
    double position[kLfos][kChunk], signedDepth[kLfos][kChunk];
    float share[kLfos][kChunk];
    int whole[kChunk], tap[kLfos][kChunk], tap2[kLfos][kChunk];
    float x[2][kChunk], wet[2][kChunk];
    for (int done = 0; done < frames;) {
        // At most a line's length, so that a frame's positions wrap at most once.
        int n = frames - done < kChunk ? frames - done : kChunk;
        n = n < length ? n : length;
        // Whether any delay of the chunk can leave [1, longest]: within it each LFO's signed depth
        // is the one it has now or, after a fold, +-depth, and the sine polynomial stays within
        // kSinePolynomialPeak. Only then are the delays clamped (NaN settings included). Whether
        // every read of the chunk lies further back than the chunk's own writes reach from its
        // end: then the chunk's inputs go into the lines first and each voice reads the chunk
        // through at once.
        bool inside = true, clear = true;
        for (int l = 0; l < kLfos; ++l) {
            const double now = lfo[l].signedDepth < 0.0 ? -lfo[l].signedDepth : lfo[l].signedDepth;
            const double reach = kSinePolynomialPeak * (now > depth ? now : depth);
            inside = inside && base[l] - reach >= 1.0 && base[l] + reach <= longest;
            clear = clear && base[l] + reach <= longest - kChunk;
        }
        clear = clear && inside;
        // The LFOs' steps. Where no LFO reaches its fold within the chunk (a margin of two steps,
        // far above the rounding of the sums), additions with the signed depths as they are;
        // otherwise, at a fold the signed depth takes the current depth in the new direction.
        bool steady = true;
        for (int l = 0; l < kLfos; ++l)
            steady = steady && lfo[l].position + (n + 2) * increment[l] < kSineFold.limit;
        if (steady) {
            double at[kLfos];
            for (int l = 0; l < kLfos; ++l)
                at[l] = lfo[l].position;
            for (int k = 0; k < n; ++k)
                for (int l = 0; l < kLfos; ++l) {
                    at[l] += increment[l];
                    position[l][n - 1 - k] = at[l];
                }
            for (int l = 0; l < kLfos; ++l)
                lfo[l].position = at[l];
        } else {
            for (int k = 0; k < n; ++k)
                for (int l = 0; l < kLfos; ++l) {
                    if (lfo[l].step(increment[l], kSineFold)) lfo[l].renew(depth);
                    position[l][n - 1 - k] = lfo[l].position;
                    signedDepth[l][n - 1 - k] = lfo[l].signedDepth;
                }
        }
        // The chunk's last write position (frame n - 1).
        const int last = write - (n - 1) < 0 ? write - (n - 1) + length : write - (n - 1);
        write = last == 0 ? length - 1 : last - 1;
        if (inStride == 2 && inOffset1 == 1) {
            const float* const from = in + 2 * done;
            for (int k = 0; k < n; ++k) {
                x[0][n - 1 - k] = from[2 * k];
                x[1][n - 1 - k] = from[2 * k + 1];
            }
        } else {
            for (int k = 0; k < n; ++k) {
                const int i = done + k;
                x[0][n - 1 - k] = in[i * inStride];
                x[1][n - 1 - k] = in[i * inStride + inOffset1];
            }
        }
        if (clear) {
            for (int c = 0; c < OutChannels; ++c) {
                // Up to the line's end, then from its start.
                const int before = length - last < n ? length - last : n;
                float* const line = lines[c];
                for (int j = 0; j < before; ++j)
                    line[last + j] = x[c][j];
                for (int j = before; j < n; ++j)
                    line[last + j - length] = x[c][j];
            }
        }
        for (int l = 0; l < kLfos; ++l) {
            // The swept delay, at least one frame (a shorter read would take the slot about to be
            // written) and inside the line (the settings keep every read inside at the rates a
            // filter accepts; NaN goes to one frame).
            double delay[kChunk];
            if (steady) {
                const double swing = lfo[l].signedDepth;
                for (int j = 0; j < n; ++j)
                    delay[j] = base[l] + swing * SinePolynomial(position[l][j]);
            } else {
                for (int j = 0; j < n; ++j)
                    delay[j] = base[l] + signedDepth[l][j] * SinePolynomial(position[l][j]);
            }
            if (!inside)
                for (int j = 0; j < n; ++j) {
                    const double d = delay[j] >= 1.0 ? delay[j] : 1.0;
                    delay[j] = d <= longest ? d : longest;
                }
            // Its whole frames (floor: d is at least 1) and the share of the later frame; the
            // fewest and most whole frames.
            int low = length, high = 0;
            for (int j = 0; j < n; ++j) {
                const int w = static_cast<int>(delay[j]);
                whole[j] = w;
                share[l][j] = static_cast<float>(delay[j] - w);
                low = w < low ? w : low;
                high = w > high ? w : high;
            }
            // Each channel's first channel voice starts its sum (0 + t is t).
            const bool first = l < kChannelLfos && l % ChannelVoices == 0;
            const int cFirst = l < kChannelLfos ? l / ChannelVoices : 0;
            const int cEnd = l < kChannelLfos ? cFirst + 1 : OutChannels;
            const int from = last + low;
            if (clear && high - low <= 1 && from + n + 1 < length) {
                // Runs of neighbouring samples: frame j reads the sample at from + j + step[j],
                // where step[j] is 0 or 1, and the sample after it.
                int step[kChunk];
                for (int j = 0; j < n; ++j)
                    step[j] = whole[j] - low;
                for (int c = cFirst; c < cEnd; ++c) {
                    const float* const line = lines[c] + from;
                    const float g = gain[l][l < kChannelLfos ? 0 : c];
                    float* const acc = wet[c];
                    const float* const f = share[l];
                    if (first)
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
                continue;
            }
            // Otherwise read position by position: the samples floor(d) and floor(d) + 1 frames
            // before the frame's write position.
            for (int j = 0; j < n; ++j) {
                int w = last + j;
                w = w >= length ? w - length : w;
                int r = w + whole[j];
                r = r >= length ? r - length : r;
                int r2 = r + 1;
                r2 = r2 >= length ? r2 - length : r2;
                tap[l][j] = r;
                tap2[l][j] = r2;
            }
            if (clear)
                for (int c = cFirst; c < cEnd; ++c) {
                    const float* const line = lines[c];
                    const float g = gain[l][l < kChannelLfos ? 0 : c];
                    float* const acc = wet[c];
                    for (int j = 0; j < n; ++j) {
                        const float a = line[tap[l][j]], b = line[tap2[l][j]];
                        const float t = g * (a + share[l][j] * (b - a));
                        acc[j] = first ? t : acc[j] + t;
                    }
                }
        }
        if (!clear) {
            // Frame by frame: all reads, then each line takes its input.
            for (int j = n - 1; j >= 0; --j) {
                float acc[2] = {0.0f, 0.0f};
                for (int l = 0; l < kLfos; ++l)
                    for (int c = l < kChannelLfos ? l / ChannelVoices : 0;
                         c < (l < kChannelLfos ? l / ChannelVoices + 1 : OutChannels); ++c) {
                        const float a = lines[c][tap[l][j]], b = lines[c][tap2[l][j]];
                        acc[c] += gain[l][l < kChannelLfos ? 0 : c] * (a + share[l][j] * (b - a));
                    }
                int w = last + j;
                w = w >= length ? w - length : w;
                for (int c = 0; c < OutChannels; ++c) {
                    lines[c][w] = x[c][j];
                    wet[c][j] = acc[c];
                }
            }
        }
        // The output: the dry input and the voices' interpolated reads, weighted.
        for (int k = 0; k < n; ++k)
            for (int c = 0; c < OutChannels; ++c)
                out[(done + k) * OutChannels + c] = dry * x[c][n - 1 - k] + wet[c][n - 1 - k];
        done += n;
    }
    m_write = write;
    for (int c = 0; c < OutChannels; ++c)
        for (int v = 0; v < ChannelVoices; ++v)
            m_channelLfo[c][v] = lfo[c * ChannelVoices + v];
    for (int v = 0; v < PannedVoices; ++v)
        m_pannedLfo[v] = lfo[kChannelLfos + v];
}

// The block routine as built for the baseline processor and for one with AVX2, whose wider
// registers take more frames per operation; both run the same operations frame by frame, so which
// of them runs does not change the output.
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

void ChorusDsp::limitSimd(SimdLevel widest) {
    m_widestSimd = widest;
    m_wide = UsableSimdLevel(widest) >= SimdLevel::Avx2;
}

void ChorusDsp::process(const float* in, float* out, int frames) {
    if (frames <= 0) return;
    // The tail reads silence from a frame that does not advance.
    const int stride = in ? m_inChannels : 0;
    const int offset1 = in && m_inChannels == 2 ? 1 : 0;
    if (!in) in = kSilence;
    const bool stereo = m_outChannels == 2;
    switch (m_settings.voiceCount) {
    case 1:
        stereo ? runFor<1, 0, 2>(in, stride, offset1, out, frames)
               : runFor<1, 0, 1>(in, stride, offset1, out, frames);
        break;
    case 2:
        stereo ? runFor<2, 0, 2>(in, stride, offset1, out, frames)
               : runFor<2, 0, 1>(in, stride, offset1, out, frames);
        break;
    case 3:
        stereo ? runFor<1, 2, 2>(in, stride, offset1, out, frames)
               : runFor<1, 2, 1>(in, stride, offset1, out, frames);
        break;
    default:
        stereo ? runFor<2, 2, 2>(in, stride, offset1, out, frames)
               : runFor<2, 2, 1>(in, stride, offset1, out, frames);
        break;
    }
}
