// A model of the distortion's curve built from what the curve is meant to look like, for the tests
// to check the plug-in against.
#pragma once

#include <cmath>

#include "distortion_program.h"

namespace distortion_test {

// The curve as geometry: flat at -2 (1 - A) up to the negative breakpoint, a line from there to
// (0, +0.1 Z) just below zero; from (0, -0.1 Z) a line to the positive breakpoint at 2 A, flat
// above. Both breakpoints sit at (1 - 0.95 D) of their clip levels' places. Gains in dB as
// (x - 0.5) * 30.
struct Model {
    double gi, go, xn, xp, yn, yp, z;
    explicit Model(const DistortionProgram& p) {
        const double d = p.distortion, a = p.asymmetry;
        gi = std::pow(10.0, (p.gain - 0.5) * 30.0 / 20.0);
        go = std::pow(10.0, (p.volume - 0.5) * 30.0 / 20.0);
        yn = -2.0 * (1.0 - a);
        yp = 2.0 * a;
        xn = yn * (1.0 - 0.95 * d);
        xp = yp * (1.0 - 0.95 * d);
        z = 0.1 * p.zero;
    }
    // A point on the line through (x0, y0) and (x1, y1).
    static double line(double x0, double y0, double x1, double y1, double x) {
        return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
    }
    double curve(double c) const {
        if (c >= 0.0) return c >= xp ? yp : line(0.0, -z, xp, yp, c);
        return c <= xn ? yn : line(xn, yn, 0.0, z, c);
    }
    double out(float x) const { return curve(x * gi) * go; }
};

} // namespace distortion_test
