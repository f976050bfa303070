#include "stereo_dsp.h"

#include <cmath>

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

namespace {

// The per-frame values of one block, and the positions of the three lines. Every position runs
// downwards; a run of frames stops before any of them would wrap, so the inner loop indexes the
// lines directly.
struct Frame {
    double b0, b1, a1;
    double dry, lowGain, highGain, sideL, sideR;
};

template <int InChannels, int OutChannels>
void runFrames(const Frame& f, double& x1, double& y1, const float* in, float* out, int frames, float* phase,
               int phaseWrite, int phaseRead, float* left, float* right, int spatialWrite, int leftRead,
               int rightRead) {
    // Locals: nothing the loop stores can alias them, so they stay in registers.
    const double b0 = f.b0, b1 = f.b1, a1 = f.a1;
    const double dry = f.dry, lowGain = f.lowGain, highGain = f.highGain, sideL = f.sideL, sideR = f.sideR;
    double xPrev = x1, yPrev = y1;
    for (int k = 0; k < frames; ++k) {
        double x = 0.0;
        if (in) {
            x = InChannels == 1 ? in[k] : 0.5 * (static_cast<double>(in[2 * k]) + in[2 * k + 1]);
        }
        double low = b0 * x + b1 * xPrev + a1 * yPrev;
        if (std::fabs(low) < kLowpassFlush) low = 0.0;
        xPrev = x;
        yPrev = low;
        const double high = x - low;
        // Read before the write: a delay of the whole line returns the oldest sample.
        const double d = phase[phaseRead - k];
        phase[phaseWrite - k] = static_cast<float>(high);
        const double c = dry * x + lowGain * low + highGain * high;
        // Read after the write: a delay of 0 returns the frame just written.
        left[spatialWrite - k] = static_cast<float>(c + sideL * d);
        right[spatialWrite - k] = static_cast<float>(c + sideR * d);
        const float l = left[leftRead - k];
        const float r = right[rightRead - k];
        if (OutChannels == 2) {
            out[2 * k] = l;
            out[2 * k + 1] = r;
        } else {
            out[k] = l;
        }
    }
    x1 = xPrev;
    y1 = yPrev;
}

using RunFrames = void (*)(const Frame&, double&, double&, const float*, float*, int, float*, int, int,
                           float*, float*, int, int, int);

// Position `delay` frames after `write` on a line of `length`.
int readPosition(int write, int delay, int length) {
    const int r = write + delay;
    return r >= length ? r - length : r;
}

int smallest(int a, int b) {
    return a < b ? a : b;
}

} // namespace

void StereoDsp::process(const float* in, float* out, int frames) {
    const StereoSettings& s = m_settings;
    const Frame f = {s.lowpass.b0, s.lowpass.b1, s.lowpass.a1,  s.dryGain,
                     s.lowGain,    s.highGain,   s.sideGain[0], s.sideGain[1]};
    const bool monoIn = m_inChannels == 1;
    const RunFrames run = m_outChannels == 2 ? (monoIn ? &runFrames<1, 2> : &runFrames<2, 2>)
                                             : (monoIn ? &runFrames<1, 1> : &runFrames<2, 1>);
    const int inStep = monoIn ? 1 : 2;
    const int outStep = m_outChannels;
    const int phaseLength = m_phase.length();
    const int spatialLength = m_spatial[0].length();
    double x1 = m_lowpass.x1, y1 = m_lowpass.y1;
    for (int done = 0; done < frames;) {
        const int phaseWrite = m_phase.writePosition();
        const int phaseRead = readPosition(phaseWrite, s.phaseDelay, phaseLength);
        const int spatialWrite = m_spatial[0].writePosition();
        const int leftRead = readPosition(spatialWrite, s.spatialDelay[0], spatialLength);
        const int rightRead = readPosition(spatialWrite, s.spatialDelay[1], spatialLength);
        // Up to and including the frame at which the lowest position reaches 0.
        int n = frames - done;
        n = smallest(n, phaseWrite + 1);
        n = smallest(n, phaseRead + 1);
        n = smallest(n, spatialWrite + 1);
        n = smallest(n, leftRead + 1);
        n = smallest(n, rightRead + 1);
        run(f, x1, y1, in ? in + done * inStep : nullptr, out + done * outStep, n, m_phase.data(), phaseWrite,
            phaseRead, m_spatial[0].data(), m_spatial[1].data(), spatialWrite, leftRead, rightRead);
        m_phase.advance(n);
        m_spatial[0].advance(n);
        m_spatial[1].advance(n);
        done += n;
    }
    m_lowpass.x1 = x1;
    m_lowpass.y1 = y1;
}
