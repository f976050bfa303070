// A naive double-precision model of the whole compressor, written from its description: the
// linked detector, the smoother section designed here, the static gain as a polynomial in
// log10 of the level, the hysteresis, the look-ahead lines walked downwards and the output
// factor. No code of the plug-in is used.
#pragma once

#include <cmath>
#include <vector>

struct CompressorModel {
    // Display values of a program.
    double gainDb, depthRaw, ratio, softness, attackMs, releaseMs, volumeDb;
    double fs;

    // Interleaved input of `channels` (1 or 2) channels; as many out. Returns the output and sets
    // `minimum` to the smallest smoothed gain.
    std::vector<double> run(const std::vector<float>& in, int channels, double* minimum = nullptr) const {
        const double pi = 3.14159265358979323846;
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
        const double K = std::tan(pi * 50.0 / fs);
        const double D = 1.0 + std::sqrt(2.0) * K + K * K;
        const double b0 = K * K / D, b1 = 2.0 * K * K / D, b2 = b0;
        const double a1 = -2.0 * (K * K - 1.0) / D, a2 = -(1.0 - std::sqrt(2.0) * K + K * K) / D;
        const double M = 6.0 * s * std::pow(std::fabs(t / 20.0), 1.5);
        const double F = std::pow(10.0, (gainDb + volumeDb + M) / 20.0);
        const double up = 0.001 * 44100.0 / fs, down = 0.002 * 44100.0 / fs;
        const int N = static_cast<int>(fs * 0.0048);

        std::vector<double> line[2] = {std::vector<double>(N, 0.0), std::vector<double>(N, 0.0)};
        int p = 0;
        double e = 0, e1 = 0, e2 = 0, y1 = 0, y2 = 0, gPrev = 1, gs = 1, c = cA;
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
            double y = b0 * e + b1 * e1 + b2 * e2 + a1 * y1 + a2 * y2;
            if (std::fabs(y) < 1e-12) y = 0;
            e2 = e1;
            e1 = e;
            y2 = y1;
            y1 = y;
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
