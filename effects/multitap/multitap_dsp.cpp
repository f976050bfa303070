#include "multitap_dsp.h"

#include <cstddef>

namespace {

constexpr double kSectionFlush = 1e-12;

// One output channel over a block. The line entry of the frame is written before the taps read,
// so a tap of d frames reads the sample written d frames earlier (d = 0: this frame's).
struct ChannelRun {
    const float* in; // nullptr for the tail
    int inStride;
    float* out;
    int outStride;
    int frames;
    float* line;
    int length;
    int write; // position of the first frame's entry; runs downwards
    double dry;
    int taps;
    const double* gain;
    const int* delay;
};

template <int Sections>
void RunChannel(const ChannelRun& run, const BiquadSection* sections, BiquadState* states) {
    // Locals, so that the stores through float pointers cannot make the compiler reload them.
    BiquadSection sec[Sections > 0 ? Sections : 1];
    BiquadState st[Sections > 0 ? Sections : 1];
    for (int k = 0; k < Sections; ++k) {
        sec[k] = sections[k];
        st[k] = states[k];
    }
    double gain[kMultiTapTaps];
    int delay[kMultiTapTaps];
    const int taps = run.taps;
    for (int t = 0; t < taps; ++t) {
        gain[t] = run.gain[t];
        delay[t] = run.delay[t];
    }
    const float* in = run.in;
    float* out = run.out;
    float* line = run.line;
    const int length = run.length;
    const double dry = run.dry;
    int w = run.write;
    for (int i = 0; i < run.frames; ++i) {
        const double x = in ? in[static_cast<ptrdiff_t>(i) * run.inStride] : 0.0;
        double y = x;
        for (int k = 0; k < Sections; ++k)
            y = ProcessBiquad(sec[k], st[k], y, kSectionFlush);
        line[w] = static_cast<float>(y);
        double acc = x * dry;
        for (int t = 0; t < taps; ++t) {
            int r = w + delay[t];
            if (r >= length) r -= length;
            acc += line[r] * gain[t];
        }
        out[static_cast<ptrdiff_t>(i) * run.outStride] = static_cast<float>(acc);
        w = w == 0 ? length - 1 : w - 1;
    }
    for (int k = 0; k < Sections; ++k)
        states[k] = st[k];
}

using ChannelLoop = void (*)(const ChannelRun&, const BiquadSection*, BiquadState*);
constexpr ChannelLoop kLoops[3] = {RunChannel<0>, RunChannel<1>, RunChannel<2>};

} // namespace

bool MultiTapDsp::prepare(double sampleRateHz, int inChannels, int outChannels) {
    MultiTapProgram silent{};
    if (!allocateLines(Derive(silent, sampleRateHz).lineFrames)) return false;
    m_inChannels = inChannels;
    m_outChannels = outChannels;
    reset();
    return true;
}

void MultiTapDsp::reset() {
    clearLines();
    m_tail.arm(0);
    restGlide();
}

void MultiTapDsp::use(const MultiTapSettings& settings) {
    m_settings = settings;
    // The lines were sized for the rate given to prepare; never read beyond them.
    const int last = m_line[0].length() - 1;
    for (int& d : m_settings.tapFrames)
        if (d > last) d = last > 0 ? last : 0;
    if (m_settings.tailFrames > last) m_settings.tailFrames = last > 0 ? last : 0;
}

void MultiTapDsp::setOutChannels(int outChannels) {
    m_outChannels = followOutChannels(m_inChannels, m_outChannels, outChannels);
}

void MultiTapDsp::processBlock(const float* in, float* out, int frames) {
    if (frames <= 0 || !prepared()) return;
    const int length = m_line[0].length();
    const bool stereo = m_outChannels == 2;
    const int sections = m_settings.sectionCount;
    for (int c = 0; c < m_outChannels; ++c) {
        const int inChannel = m_inChannels == 2 ? c : 0;
        ChannelRun run{in ? in + inChannel : nullptr,
                       m_inChannels,
                       out + c,
                       m_outChannels,
                       frames,
                       m_line[c].data(),
                       length,
                       m_line[c].writePosition(),
                       m_settings.dryGain[c],
                       m_settings.activeTaps,
                       stereo ? m_settings.stereoGain[c] : m_settings.monoGain[c],
                       m_settings.tapFrames};
        kLoops[sections](run, m_settings.sections, m_state[c]);
    }
    // Both lines move together, so a widened output finds the left line's position on the right.
    const int step = frames % length;
    m_line[0].advance(step);
    m_line[1].advance(step);
}
