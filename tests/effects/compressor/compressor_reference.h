// A naive double-precision model of the whole compressor, written from its description: the
// linked detector, the smoother (a Butterworth low pass at 50 Hz), the static gain as a polynomial in
// log10 of the level, the hysteresis, the look-ahead lines walked downwards and the output
// factor. No code of the plug-in is used.
#pragma once

#include <cmath>
#include <vector>

#include "reference_filters.h"

struct CompressorModel {
    // Display values of a program.
    double gainDb, depthRaw, ratio, softness, attackMs, releaseMs, volumeDb;
    double fs;

    // Interleaved input of `channels` (1 or 2) channels; as many out. Returns the output and sets
    // `minimum` to the smallest smoothed gain.
    std::vector<double> run(const std::vector<float>& in, int channels, double* minimum = nullptr) const {
        const double depth = depthRaw + gainDb < 0.0 ? -gainDb : depthRaw;
        const double s = 1.0 - 1.0 / ratio;
        const double t = -depth - gainDb;
        const double lo = t - 0.2 * softness, hi = t + 0.2 * softness;
        double q2 = 0, q1 = 0, q0 = 0;
        if (softness > 0) {
            q2 = -20.0 * s / (0.8 * softness);
            q1 = lo * s / (0.4 * softness);
            q0 = -s * lo * lo / (0.8 * softness) * 0.05;
        }
        const double cA = std::exp(-2200.0 / (fs * attackMs));
        const double cR = std::exp(-2200.0 / (fs * releaseMs));
        testkit::ButterworthLowPass smoother(50.0, fs);
        const double M = 6.0 * s * std::pow(std::fabs(t / 20.0), 1.5);
        const double F = std::pow(10.0, (gainDb + volumeDb + M) / 20.0);
        const double up = 0.001 * 44100.0 / fs, down = 0.002 * 44100.0 / fs;
        const int N = static_cast<int>(fs * 0.0048);

        std::vector<double> line[2] = {std::vector<double>(N, 0.0), std::vector<double>(N, 0.0)};
        int p = 0;
        double e = 0, gPrev = 1, gs = 1, c = cA;
        bool attack = true;
        double lowest = 1.0;
        const size_t frames = in.size() / channels;
        std::vector<double> out(in.size());
        for (size_t n = 0; n < frames; ++n) {
            double m = 0;
            for (int k = 0; k < channels; ++k)
                m = std::fmax(m, std::fabs(static_cast<double>(in[n * channels + k])) - e);
            e = 0.95 * e + 0.3 * m;
            if (std::fabs(e) < 1e-12) e = 0;
            const double y = smoother.step(e);
            double g = 1.0;
            if (y > 0) {
                const double L = std::log10(y);
                if (L < lo / 20)
                    g = 1.0;
                else if (L < hi / 20)
                    g = std::pow(10.0, q2 * L * L + q1 * L + q0);
                else
                    g = std::pow(10.0, (t / 20 - L) * s);
            }
            const double d = g - gPrev;
            gPrev = g;
            if (!attack && d < -down) {
                c = cA;
                attack = true;
            } else if (attack && d > up) {
                c = cR;
                attack = false;
            }
            gs = (1 - c) * g + c * gs;
            if (std::fabs(gs) < 1e-12) gs = 0;
            lowest = std::fmin(lowest, gs);
            for (int k = 0; k < channels; ++k) {
                const double delayed = line[k][p];
                line[k][p] = in[n * channels + k];
                out[n * channels + k] = delayed * gs * F;
            }
            if (p == 0) p = N;
            --p;
        }
        if (minimum) *minimum = lowest;
        return out;
    }
};
