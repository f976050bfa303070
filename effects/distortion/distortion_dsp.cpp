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

// Equal counts: one pass over the interleaved samples. The coefficients are copied to a local, so
// the stores cannot alias them and the loop vectorises.
void shapeSamples(const DistortionSettings& settings, const float* in, float* out, int samples) {
    const DistortionSettings s = settings;
    for (int i = 0; i < samples; ++i)
        out[i] = Shape(s, in[i]);
}

} // namespace

void DistortionDsp::process(const float* in, float* out, int frames) {
    if (!in || frames <= 0) return;
    const int inCh = m_inChannels;
    const int outCh = m_outChannels;
    if (inCh == outCh) {
        shapeSamples(m_settings, in, out, frames * outCh);
        return;
    }
    const DistortionSettings s = m_settings;
    for (int k = 0; k < frames; ++k)
        for (int c = 0; c < outCh; ++c)
            out[k * outCh + c] = Shape(s, in[k * inCh + InputChannelOf(c, inCh)]);
}
