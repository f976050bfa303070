// What a stereo processor program does to a unit click, from the formulas alone: a one-pole split
// at the Low Freq corner (low[0] = b0, low[n] = b0 (1 + a1) a1^(n-1), high = delta - low), the
// centre dry + low + 0.6 high scaled by g and |M|, the high band P frames late added with +-0.6 g M
// to the sides, one side delayed by S. Win32-free: the DSP test and the graph test share it.
#pragma once

#include <cmath>
#include <vector>

#include "stereo_program.h"

struct StereoReference {
    int n5, n30, phaseDelay, spatialDelay[2];
    long long tail;
    double gain, mix; // g, M
    std::vector<double> high;
    std::vector<double> side[2]; // left, right

    StereoReference(const StereoProgram& p, double fs, int frames) {
        const double pi = 3.14159265358979323846;
        // ceil(5 ms) and ceil(30 ms) of frames; the small offset keeps a whole number whole.
        n5 = static_cast<int>(std::ceil(fs * 0.005 - 1e-9));
        n30 = static_cast<int>(std::ceil(fs * 0.03 - 1e-9));
        gain = std::pow(10.0, (p.gain - 0.5) * 30.0 / 20.0);
        mix = (p.mix - 0.5) * 2.0;
        const double phaseMs = 1.0 + 4.0 * p.phase;
        const double spatialMs = (p.spatial - 0.5) * 60.0;
        const double corner = 50.0 * std::pow(16.0, p.lowFreq);
        phaseDelay = static_cast<int>(std::trunc(n5 * phaseMs * 0.2));
        const int s = static_cast<int>(std::trunc(std::fabs(spatialMs) * (n30 - 1) / 30.0));
        spatialDelay[0] = spatialMs >= 0 ? s : 0;
        spatialDelay[1] = spatialMs >= 0 ? 0 : s;
        tail = phaseDelay + s;

        const double k = std::tan(pi * corner / fs);
        const double b0 = k / (1 + k), a1 = (1 - k) / (1 + k);
        high.resize(frames);
        for (int n = 0; n < frames; ++n) {
            const double low = n == 0 ? b0 : b0 * (1 + a1) * std::pow(a1, n - 1);
            high[n] = (n == 0 ? 1.0 : 0.0) - low;
        }
        const double g = gain;
        const double sideGain[2] = {0.6 * g * mix, -0.6 * g * mix};
        for (int c = 0; c < 2; ++c) {
            side[c].assign(frames, 0.0);
            for (int n = spatialDelay[c]; n < frames; ++n) {
                const int t = n - spatialDelay[c];
                side[c][n] = centre(t) + sideGain[c] * lagged(t);
            }
        }
    }
    // The centre part at frame n: g (1 - |M|) delta + g |M| low + 0.6 g |M| high.
    double centre(int n) const {
        const double delta = n == 0 ? 1.0 : 0.0, width = std::fabs(mix);
        return gain * (1 - width) * delta + gain * width * (delta - high[n]) + 0.6 * gain * width * high[n];
    }
    // The high band P frames late.
    double lagged(int n) const { return n >= phaseDelay ? high[n - phaseDelay] : 0.0; }
};
