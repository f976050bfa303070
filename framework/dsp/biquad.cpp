#include "biquad.h"

BiquadSection DesignHighpass1(double cornerHz, double sampleRateHz, double gain) {
    const double k = BilinearK(cornerHz, sampleRateHz);
    const double n = 1.0 / (1.0 + k);
    return {gain * n, -gain * n, 0.0, (1.0 - k) * n, 0.0};
}

BiquadSection DesignLowpass1(double cornerHz, double sampleRateHz, double gain) {
    const double k = BilinearK(cornerHz, sampleRateHz);
    const double n = 1.0 / (1.0 + k);
    return {gain * k * n, gain * k * n, 0.0, (1.0 - k) * n, 0.0};
}

BiquadSection DesignHighpass2(double cornerHz, double sampleRateHz, double gain, double damping) {
    const double k = BilinearK(cornerHz, sampleRateHz);
    const double d = 1.0 / (1.0 + damping * k + k * k);
    return {gain * d, -2.0 * gain * d, gain * d, 2.0 * (1.0 - k * k) * d, -(1.0 - damping * k + k * k) * d};
}

BiquadSection DesignLowpass2(double cornerHz, double sampleRateHz, double gain, double damping) {
    const double k = BilinearK(cornerHz, sampleRateHz);
    const double d = 1.0 / (1.0 + damping * k + k * k);
    const double k2d = gain * k * k * d;
    return {k2d, 2.0 * k2d, k2d, 2.0 * (1.0 - k * k) * d, -(1.0 - damping * k + k * k) * d};
}

std::complex<double> BiquadResponse(const BiquadSection& s, double frequencyHz, double sampleRateHz) {
    const double w = 2.0 * 3.14159265358979323846 * frequencyHz / sampleRateHz;
    const std::complex<double> z1 = std::polar(1.0, -w);
    const std::complex<double> z2 = z1 * z1;
    return (s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 - s.a1 * z1 - s.a2 * z2);
}
