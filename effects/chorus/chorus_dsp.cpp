#include "chorus_dsp.h"

#include <cstring>
#include <type_traits>

namespace {

// One read of a line between two frames: the positions of the samples floor(d) and floor(d) + 1
// frames ago and the share of the second. A panned voice reads both lines through one tap.
struct Tap {
    int r;
    int r2;
    double f;
};

inline Tap TapAt(int write, int length, double d) {
    const int whole = static_cast<int>(d); // floor: d is at least 1
    Tap t;
    t.f = d - whole;
    t.r = write + whole;
    if (t.r >= length) t.r -= length;
    t.r2 = t.r + 1;
    if (t.r2 >= length) t.r2 -= length;
    return t;
}

inline double ReadTap(const float* line, const Tap& t) {
    return (1.0 - t.f) * line[t.r] + t.f * line[t.r2];
}

// Steps the LFO; at a fold the signed depth takes the current depth in the new direction.
inline double SweptDelay(FoldingLfo& lfo, double increment, double base, double depth, double longest) {
    if (lfo.step(increment, kSineFold)) lfo.renew(depth);
    double d = base + lfo.signedDepth * SinePolynomial(lfo.position);
    // At least one frame (a shorter read would take the slot about to be written) and inside the
    // line; the settings keep every read inside at the rates a filter accepts.
    if (d < 1.0) d = 1.0;
    if (d > longest) d = longest;
    return d;
}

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
    m_write = 0;
    m_inChannels = inChannels;
    m_outChannels = outChannels;
    for (auto& channel : m_channelLfo)
        for (FoldingLfo& lfo : channel)
            lfo = FoldingLfo{};
    for (FoldingLfo& lfo : m_pannedLfo)
        lfo = FoldingLfo{};
    m_fresh = true;
    m_tail.arm(0);
    return true;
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
void ChorusDsp::run(const float* in, int inStride, int inOffset1, float* out, int frames) {
    const ChorusSettings& s = m_settings;
    const int length = m_length;
    const double longest = length - 1.0;
    const double depth = s.modDepth, dry = s.dryGain;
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

    // A chunk of frames goes through in four passes, so that the arithmetic of every voice runs
    // over independent frames (loops the compiler vectorises) and only the LFO steps and the
    // reads and writes of the lines go frame by frame.
    int writeAt[kChunk];
    double position[kLfos][kChunk], signedDepth[kLfos][kChunk], share[kLfos][kChunk];
    int tap[kLfos][kChunk], tap2[kLfos][kChunk];
    for (int done = 0; done < frames;) {
        const int n = frames - done < kChunk ? frames - done : kChunk;
        // Whether any delay of the chunk can leave [1, longest]: within it each LFO's signed depth
        // is the one it has now or, after a fold, +-depth, and the sine polynomial stays within
        // kSinePolynomialPeak. Only then are the delays clamped (NaN settings included).
        bool inside = true;
        for (int l = 0; l < kLfos; ++l) {
            const double now = lfo[l].signedDepth < 0.0 ? -lfo[l].signedDepth : lfo[l].signedDepth;
            const double reach = kSinePolynomialPeak * (now > depth ? now : depth);
            inside = inside && base[l] - reach >= 1.0 && base[l] + reach <= longest;
        }
        // The write position of each frame and the LFOs' steps; at a fold the signed depth takes
        // the current depth in the new direction.
        for (int k = 0; k < n; ++k) {
            writeAt[k] = write;
            write = write == 0 ? length - 1 : write - 1;
            for (int l = 0; l < kLfos; ++l) {
                if (lfo[l].step(increment[l], kSineFold)) lfo[l].renew(depth);
                position[l][k] = lfo[l].position;
                signedDepth[l][k] = lfo[l].signedDepth;
            }
        }
        // The swept delay of each voice, at least one frame (a shorter read would take the slot
        // about to be written) and inside the line (the settings keep every read inside at the
        // rates a filter accepts), and its two read positions and the share of the second.
        auto taps = [&](auto clamped) {
            for (int l = 0; l < kLfos; ++l)
                for (int k = 0; k < n; ++k) {
                    double d = base[l] + signedDepth[l][k] * SinePolynomial(position[l][k]);
                    if (decltype(clamped)::value) {
                        d = d < 1.0 ? 1.0 : d;
                        d = d > longest ? longest : d;
                    }
                    const int whole = static_cast<int>(d); // floor: d is at least 1
                    share[l][k] = d - whole;
                    int r = writeAt[k] + whole;
                    r = r >= length ? r - length : r;
                    int r2 = r + 1;
                    r2 = r2 >= length ? r2 - length : r2;
                    tap[l][k] = r;
                    tap2[l][k] = r2;
                }
        };
        if (inside)
            taps(std::false_type{});
        else
            taps(std::true_type{});
        // Frame by frame: all reads, then each line takes its input; the output is the dry input
        // and the voices' interpolated reads, weighted.
        for (int k = 0; k < n; ++k) {
            const int i = done + k;
            const double x[2] = {in[i * inStride], in[i * inStride + inOffset1]};
            double acc[2] = {0.0, 0.0};
            for (int c = 0; c < OutChannels; ++c)
                for (int v = 0; v < ChannelVoices; ++v) {
                    const int l = c * ChannelVoices + v;
                    const double f = share[l][k];
                    acc[c] +=
                        s.gains[c][2 + v] * ((1.0 - f) * lines[c][tap[l][k]] + f * lines[c][tap2[l][k]]);
                }
            for (int v = 0; v < PannedVoices; ++v) {
                const int l = kChannelLfos + v;
                const double f = share[l][k];
                const int r = tap[l][k], r2 = tap2[l][k];
                for (int c = 0; c < OutChannels; ++c)
                    acc[c] += s.gains[c][v] * ((1.0 - f) * lines[c][r] + f * lines[c][r2]);
            }
            for (int c = 0; c < OutChannels; ++c) {
                lines[c][writeAt[k]] = static_cast<float>(x[c]);
                out[i * OutChannels + c] = static_cast<float>(dry * x[c] + acc[c]);
            }
        }
        done += n;
    }
    m_write = write;
    for (int c = 0; c < OutChannels; ++c)
        for (int v = 0; v < ChannelVoices; ++v)
            m_channelLfo[c][v] = lfo[c * ChannelVoices + v];
    for (int v = 0; v < PannedVoices; ++v)
        m_pannedLfo[v] = lfo[kChannelLfos + v];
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
        stereo ? run<1, 0, 2>(in, stride, offset1, out, frames)
               : run<1, 0, 1>(in, stride, offset1, out, frames);
        break;
    case 2:
        stereo ? run<2, 0, 2>(in, stride, offset1, out, frames)
               : run<2, 0, 1>(in, stride, offset1, out, frames);
        break;
    case 3:
        stereo ? run<1, 2, 2>(in, stride, offset1, out, frames)
               : run<1, 2, 1>(in, stride, offset1, out, frames);
        break;
    default:
        stereo ? run<2, 2, 2>(in, stride, offset1, out, frames)
               : run<2, 2, 1>(in, stride, offset1, out, frames);
        break;
    }
}
