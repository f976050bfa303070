#include "vocoder_derive.h"

#include <cmath>

#include "clamp.h"
#include "stream_rate.h"

namespace vocoder {

// clang-format off
const float kBandCentreHz[kBandCount] = {
    97.97959f, 211.6601f, 334.6640f, 481.6638f, 706.2578f, 1049.190f,
    1559.487f, 2306.512f, 3346.640f, 5234.501f, 8990.551f,
};
const float kBandQ[kBandCount] = {
    0.9797959f, 1.763834f, 2.788867f, 2.675910f, 2.522349f, 2.498072f,
    2.515302f,  2.562792f, 2.788867f, 1.836667f, 1.816273f,
};
// clang-format on

void DesignSections(double fs, BiquadSection* smoother, BiquadSection* first, BiquadSection* second) {
    // The smoother: a Butterworth low-pass by the bilinear transform, tan(pi * 20 / fs).
    const double t = std::tan(62.8318530718 / fs);
    const double t2 = t * t;
    const double D = t2 + 1.414213562373 * t + 1;
    *smoother = {t2 / D, 2 * t2 / D, t2 / D, -2 * (t2 - 1) / D, -(t2 - 1.414213562373 * t + 1) / D};

    // Each band: the low-pass to band-pass transform of a second-order Butterworth prototype
    // (bandwidth q = 1 / Q), factored into two resonant sections c s^2 + d s + 1 and mapped by the
    // bilinear transform with the centre prewarped.
    for (int k = 0; k < kBandCount; ++k) {
        const double f = kBandCentreHz[k];
        const double q = 1.0 / static_cast<double>(kBandQ[k]);
        const double q2 = q * q;
        const double J = std::pow(q2 * q2 + 16, 0.25);
        const double phi = std::atan(q2 / 4) / 2;
        const double O = (std::cos(phi) + std::sin(phi)) * J * q;
        const double R = std::sqrt(q2 * q2 + 16);
        const double c[2] = {(q2 + 1.414213562373 * O + R) / 4, (q2 - 1.414213562373 * O + R) / 4};
        const double d[2] = {J * std::sin(phi) + 0.7071067811865 * q,
                             0.7071067811865 * q - J * std::sin(phi)};
        const double V = std::tan(3.14159265359 * f / fs);
        // At or above half the rate the prewarped centre folds over (tan turns negative or comes
        // round again): the poles would leave the unit circle.
        const bool designable = 2 * f < fs && V > 0.0 && std::isfinite(V);
        BiquadSection* out[2] = {&first[k], &second[k]};
        for (int i = 0; i < 2; ++i) {
            if (!designable) {
                *out[i] = {0, 0, 0, 0, 0};
                continue;
            }
            const double X = 1 / (1 + d[i] * V + c[i] * V * V);
            const double b0 = V * q * X;
            *out[i] = {b0, 0, -b0, (2 - 2 * c[i] * V * V) * X, ((d[i] - c[i] * V) * V - 1) * X};
        }
    }
}

} // namespace vocoder

VocoderSettings Derive(const VocoderProgram& p, double sampleRateHz) {
    using R = VocoderRows;
    const ParamRow* rows = vocoder::kRows;
    VocoderSettings s{};
    const double fs = StreamRateHz(sampleRateHz);
    s.sampleRateHz = fs;

    // The display values as the parameter object holds them (32-bit floats).
    const double gainDb = static_cast<float>(RowValue(rows[R::kRowGain], p.gain));
    const double g = std::pow(10.0, 0.05 * gainDb);
    auto level = [](float word) { return static_cast<double>(ClampValue(word, 0.0f, 1.0f)); };
    s.dryFactor = level(p.dryLevel) * g;
    s.carrierFactor = level(p.carrierLevel) * g;
    s.vocodedFactor = level(p.vocodedLevel) * g * 10;
    s.unvoicedFactor = level(p.unvoicedLevel) * g;
    for (int k = 0; k < vocoder::kBandCount; ++k)
        s.bandLevel[k] = level(p.bandLevel[k]);
    s.shape = ClampValue(p.carrierShape, 0, 2);
    const double carrierHz = static_cast<float>(RowValue(rows[R::kRowCarrierFrequency], p.carrierFrequency));
    s.phaseStep = carrierHz / fs;
    vocoder::DesignSections(fs, &s.smoother, s.first, s.second);
    return s;
}
