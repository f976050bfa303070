/*
 * Turns each corner frequency into K with BilinearK and passes it to the K-based forms of
 * bilinear_sections.h. Also evaluates a section's complex response at a given frequency.
 */
#include "biquad.h"

#include "bilinear_sections.h"

BiquadSection DesignHighpass1(double cornerHz, double sampleRateHz, double gain) {
    return HighpassFromK1(BilinearK(cornerHz, sampleRateHz), gain);
}

BiquadSection DesignLowpass1(double cornerHz, double sampleRateHz, double gain) {
    return LowpassFromK1(BilinearK(cornerHz, sampleRateHz), gain);
}

BiquadSection DesignHighpass2(double cornerHz, double sampleRateHz, double gain, double damping) {
    return HighpassFromK2(BilinearK(cornerHz, sampleRateHz), gain, damping);
}

BiquadSection DesignLowpass2(double cornerHz, double sampleRateHz, double gain, double damping) {
    return LowpassFromK2(BilinearK(cornerHz, sampleRateHz), gain, damping);
}

std::complex<double> BiquadResponse(const BiquadSection& s, double frequencyHz, double sampleRateHz) {
    const double w = 2.0 * 3.14159265358979323846 * frequencyHz / sampleRateHz;
    const std::complex<double> z1 = std::polar(1.0, -w);
    const std::complex<double> z2 = z1 * z1;
    // a1 and a2 are subtracted here because they are stored with the sign they are added with. At
    // 0 Hz z1 is 1, so this returns the DC gain (b0 + b1 + b2) / (1 - a1 - a2).
    return (s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 - s.a1 * z1 - s.a2 * z2);
}
