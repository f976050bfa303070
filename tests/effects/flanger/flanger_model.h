// A naive double-precision model of the flanger, written from its formulas: the unfolded LFO
// phase of each channel (channel 1 = channel 0 + offset at every new setting), the triangle or the
// sine polynomial of that phase, the read delay at least one frame, the line as the whole history
// of written values (stored as floats) read between two frames, feedback into the line. A loop
// filter (the second flanger's waveshaper and low pass) may stand between the read and both the
// output and the feedback.
#pragma once

#include <cmath>
#include <functional>
#include <vector>

namespace flanger_model {

struct Values {
    double fs;
    double gainDb, mix, speedHz, delayMs, feedback, phaseDegrees;
    bool invert, sine;
};

// The physical values of a program record's words (the rows' formulas written out).
template <class Program> Values FromProgram(const Program& p, double fs) {
    auto c01 = [](float v) { return !(v >= 0.0f) ? 0.0 : v > 1.0f ? 1.0 : static_cast<double>(v); };
    Values v;
    v.fs = fs;
    v.gainDb = (c01(p.gain) - 0.5) * 30.0;
    v.mix = c01(p.mix);
    v.speedHz = 0.25 * std::pow(8.0, c01(p.speed));
    v.delayMs = 0.5 + 2.5 * c01(p.delay);
    v.feedback = (c01(p.feedback) - 0.5) * 2.0;
    v.phaseDegrees = 180.0 * c01(p.phase);
    v.invert = p.mode[1] != 0;
    v.sine = p.lfoShape >= 1;
    return v;
}

inline double period(bool sine) {
    return sine ? 6.28318530718 : 4.0;
}

// The swept value at unfolded phase t (depth 1), rising from 0.
inline double swept(bool sine, double t) {
    const double limit = sine ? 1.57079632679 : 1.0, span = sine ? 3.14159265359 : 2.0;
    const double k = std::floor((t + limit) / span);
    const double p = t - k * span;
    const double sign = std::fmod(k, 2.0) == 0.0 ? 1.0 : -1.0;
    return sign * (sine ? p - p * p * p / 6.0 + p * p * p * p * p / 120.0 : p);
}

// The read delay in frames at unfolded phase t.
inline double readDelay(const Values& v, double t) {
    const double d = v.delayMs * v.fs * 0.001 + v.fs * 0.00048 * swept(v.sine, t);
    return d < 1.0 ? 1.0 : d;
}

class Model {
public:
    explicit Model(const Values& v) { set(v); }
    // New values: channel 1's phase is re-aligned to channel 0's.
    void set(const Values& v) {
        m_v = v;
        m_phase[1] = m_phase[0] + v.phaseDegrees * period(v.sine) / 370.0;
    }
    // Channel 1 takes channel 0's line (widening a mono output).
    void copyLine() { m_line[1] = m_line[0]; }
    double phase(int c) const { return m_phase[c]; }
    // What the read value of channel c becomes before the output and the feedback take it.
    std::function<double(int c, double y)> loopFilter;
    // One frame of channel c; returns the output.
    double step(int c, double x) {
        const double g = std::pow(10.0, m_v.gainDb / 20.0);
        const double wet = (m_v.invert ? -1.0 : 1.0) * g * m_v.mix, dry = g * (1.0 - m_v.mix);
        m_phase[c] += period(m_v.sine) * m_v.speedHz / m_v.fs;
        const double d = readDelay(m_v, m_phase[c]);
        const int i = static_cast<int>(std::floor(d));
        const double f = d - i;
        std::vector<float>& h = m_line[c];
        auto ago = [&](int k) {
            return k <= static_cast<int>(h.size()) ? static_cast<double>(h[h.size() - k]) : 0.0;
        };
        double y = (1.0 - f) * ago(i) + f * ago(i + 1);
        if (loopFilter) y = loopFilter(c, y);
        double w = x + m_v.feedback * y;
        if (std::fabs(w) < 1e-9) w = 0.0;
        h.push_back(static_cast<float>(w));
        return dry * x + wet * y;
    }
    // Frame n of `input` (`inChannels` samples a frame; a mono one feeds both channels) into the
    // stereo output `out`.
    void stepFrame(const std::vector<float>& input, int inChannels, int n, double out[2]) {
        for (int c = 0; c < 2; ++c)
            out[c] = step(c, input[static_cast<size_t>(n) * inChannels + (inChannels == 1 ? 0 : c)]);
    }

private:
    Values m_v;
    double m_phase[2] = {0.0, 0.0};
    std::vector<float> m_line[2];
};

} // namespace flanger_model
