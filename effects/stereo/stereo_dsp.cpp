#include "stereo_dsp.h"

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
    m_lowpass = BiquadState{};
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
}

void StereoDsp::process(const float* in, float* out, int frames) {
    const StereoSettings& s = m_settings;
    const double b0 = s.lowpass.b0, b1 = s.lowpass.b1, a1 = s.lowpass.a1;
    const double dry = s.dryGain, lowGain = s.lowGain, highGain = s.highGain;
    const double sideL = s.sideGain[0], sideR = s.sideGain[1];
    const int phaseDelay = s.phaseDelay;
    const int delayL = s.spatialDelay[0], delayR = s.spatialDelay[1];
    const int inCh = m_inChannels;
    const bool stereoOut = m_outChannels == 2;
    double x1 = m_lowpass.x1, y1 = m_lowpass.y1;
    DelayLine& left = m_spatial[0];
    DelayLine& right = m_spatial[1];
    for (int i = 0; i < frames; ++i) {
        double x = 0.0;
        if (in) x = inCh == 1 ? in[i] : 0.5 * (static_cast<double>(in[2 * i]) + in[2 * i + 1]);
        double low = b0 * x + b1 * x1 + a1 * y1;
        if (low < kLowpassFlush && low > -kLowpassFlush) low = 0.0;
        x1 = x;
        y1 = low;
        const double high = x - low;
        // Read before the write: a delay of the whole line returns the oldest sample.
        const double d = m_phase.read(phaseDelay);
        m_phase.write(static_cast<float>(high));
        m_phase.advance();
        const double c = dry * x + lowGain * low + highGain * high;
        // Read after the write: a delay of 0 returns the frame just written.
        left.write(static_cast<float>(c + sideL * d));
        right.write(static_cast<float>(c + sideR * d));
        const float l = left.read(delayL);
        const float r = right.read(delayR);
        left.advance();
        right.advance();
        if (stereoOut) {
            out[2 * i] = l;
            out[2 * i + 1] = r;
        } else {
            out[i] = l;
        }
    }
    m_lowpass.x1 = x1;
    m_lowpass.y1 = y1;
}
