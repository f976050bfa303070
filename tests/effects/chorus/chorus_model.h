// A naive double-precision model of the chorus, written from its formulas: the physical values of
// a program, the voice table, the unfolded LFO phase of every voice (channel 1's channel voices =
// channel 0's + the lead at every new setting), the sine polynomial of the folded phase, the line
// as the whole history of written values (stored as floats) read between two frames.
#pragma once

#include <cmath>
#include <vector>

namespace chorus_model {

const double kPi = 3.14159265359;

struct Values {
    double fs;
    double gainDb, mix, speedHz, depth, delayMs, width;
    int voices; // 1..4
};

// The physical values of a program record's words (the rows' formulas written out).
template <class Program> Values FromProgram(const Program& p, double fs) {
    auto c01 = [](float v) { return !(v >= 0.0f) ? 0.0 : v > 1.0f ? 1.0 : static_cast<double>(v); };
    Values v;
    v.fs = fs;
    v.gainDb = (c01(p.gain) - 0.5) * 30.0;
    v.mix = c01(p.mix);
    v.speedHz = 0.125 * std::pow(8.0, c01(p.speed));
    v.depth = c01(p.depth);
    v.delayMs = 10.0 + 190.0 * c01(p.delay);
    v.width = c01(p.width);
    v.voices = (p.voices < 0 ? 0 : p.voices > 3 ? 3 : p.voices) + 1;
    return v;
}

// One voice: LFO rate factor and base-delay factor; panned voices have pan index 0 or 1.
struct Voice {
    bool panned;
    int pan;
    double rate, delay;
};

// The voices of a voice count: odd counts one channel voice (1, 1), even counts two (1.1 / 0.91,
// 0.91 / 1.1); three add the panned pair 1.2 / 0.83, 0.83 / 1.2, four 1.3 / 0.77, 0.77 / 1.3.
inline std::vector<Voice> VoicesOf(int n) {
    std::vector<Voice> v;
    if (n % 2 == 1) {
        v.push_back({false, 0, 1.0, 1.0});
    } else {
        v.push_back({false, 0, 1.1, 0.91});
        v.push_back({false, 0, 0.91, 1.1});
    }
    if (n == 3) {
        v.push_back({true, 0, 1.2, 0.83});
        v.push_back({true, 1, 0.83, 1.2});
    }
    if (n == 4) {
        v.push_back({true, 0, 1.3, 0.77});
        v.push_back({true, 1, 0.77, 1.3});
    }
    return v;
}

inline double gain(const Values& v) {
    return std::pow(10.0, v.gainDb / 20.0);
}
// The gain of one voice in output channel c.
inline double voiceGain(const Values& v, const Voice& voice, int c) {
    const double w = gain(v) * v.mix / std::sqrt(static_cast<double>(v.voices));
    if (!voice.panned) return w;
    const double theta = (1.0 - v.width) * kPi / 4;
    return voice.pan == c ? w * std::cos(theta) : w * std::sin(theta);
}
inline double baseDelay(const Values& v) {
    return v.fs * v.delayMs / 1000.0;
}
inline double modDepth(const Values& v) {
    return (7.0 - 3.0 * v.speedHz) * v.depth * 100.0 * v.fs * 1e-5;
}
inline double omega(const Values& v) {
    return 2.0 * kPi * v.speedHz / v.fs;
}
inline double lead(const Values& v) {
    return v.width * 180.0 * 2.0 * kPi / 370.0;
}

// The swept value at unfolded phase t (depth 1), rising from 0: the polynomial of each half
// period with the sign of that half period.
inline double swept(double t) {
    const double k = std::floor((t + kPi / 2) / kPi);
    const double p = t - k * kPi;
    const double sign = std::fmod(k, 2.0) == 0.0 ? 1.0 : -1.0;
    return sign * (p - p * p * p / 6.0 + p * p * p * p * p / 120.0);
}

class Model {
public:
    explicit Model(const Values& v) : m_phase(8, 0.0) { set(v); }
    // New values: channel 1's channel voices are re-aligned to channel 0's.
    void set(const Values& v) {
        m_v = v;
        m_voices = VoicesOf(v.voices);
        for (int k = 0; k < 2; ++k)
            m_phase[4 + k] = m_phase[k] + lead(v);
    }
    // Channel 1 takes channel 0's line (widening a mono output).
    void copyLine() { m_line[1] = m_line[0]; }
    // One frame of `channels` outputs from inputs x0, x1.
    void step(double x0, double x1, int channels, double* out) {
        double acc[2] = {0.0, 0.0};
        const double x[2] = {x0, x1};
        int channelVoice = 0, pannedVoice = 0;
        // Phase slots: channel voices of channel c at 4c + k, panned voices at 2 + k.
        bool stepped[8] = {};
        for (const Voice& voice : m_voices) {
            const int k = voice.panned ? pannedVoice++ : channelVoice++;
            for (int c = 0; c < channels; ++c) {
                const int slot = voice.panned ? 2 + k : 4 * c + k;
                if (!stepped[slot]) m_phase[slot] += voice.rate * omega(m_v);
                stepped[slot] = true;
                const double d = voice.delay * baseDelay(m_v) + modDepth(m_v) * swept(m_phase[slot]);
                acc[c] += voiceGain(m_v, voice, c) * read(c, d);
            }
        }
        const double dry = gain(m_v) * (1.0 - m_v.mix);
        for (int c = 0; c < channels; ++c) {
            m_line[c].push_back(static_cast<float>(x[c]));
            out[c] = dry * x[c] + acc[c];
        }
    }

private:
    double read(int c, double d) {
        const int i = static_cast<int>(std::floor(d));
        const double f = d - i;
        const std::vector<float>& h = m_line[c];
        auto ago = [&](int k) {
            return k <= static_cast<int>(h.size()) ? static_cast<double>(h[h.size() - k]) : 0.0;
        };
        return (1.0 - f) * ago(i) + f * ago(i + 1);
    }

    Values m_v;
    std::vector<Voice> m_voices;
    std::vector<double> m_phase;
    std::vector<float> m_line[2];
};

} // namespace chorus_model
