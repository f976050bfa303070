#include "distortion_dsp.h"

#include "channel_map.h"

using distortion::Shape;

bool DistortionDsp::prepare(double sampleRateHz, int inChannels, int outChannels) {
    (void)sampleRateHz;
    m_inChannels = inChannels;
    m_outChannels = outChannels;
    m_tail.arm(0);
    m_prepared = true;
    return true;
}

void DistortionDsp::setOutChannels(int outChannels) {
    if (outChannels == 1 || outChannels == 2) m_outChannels = outChannels;
}

namespace {

// One pass over `frames` frames. The coefficients are copied to a local, so the stores cannot
// alias them and the loop vectorises; equal counts run as one pass over the samples.
template <bool Transitions>
void shapeFrames(const DistortionSettings& settings, const float* in, int inCh, float* out, int outCh,
                 int frames) {
    const DistortionSettings s = settings;
    if (inCh == outCh) {
        const int samples = frames * outCh;
        for (int i = 0; i < samples; ++i)
            out[i] = Shape<Transitions>(s, in[i]);
        return;
    }
    for (int k = 0; k < frames; ++k)
        for (int c = 0; c < outCh; ++c)
            out[k * outCh + c] = Shape<Transitions>(s, in[k * inCh + InputChannelOf(c, inCh)]);
}

} // namespace

void DistortionDsp::process(const float* in, float* out, int frames) {
    if (!in || frames <= 0) return;
    // The derived curve has empty transition ranges; a curve with transitions takes the full
    // evaluation.
    if (distortion::TransitionsEmpty(m_settings))
        shapeFrames<false>(m_settings, in, m_inChannels, out, m_outChannels, frames);
    else
        shapeFrames<true>(m_settings, in, m_inChannels, out, m_outChannels, frames);
}
