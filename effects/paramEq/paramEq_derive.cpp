/*
 * Turns an equaliser program snapshot into its filter cascade. Each band's word maps exponentially
 * to a frequency, capped near the top of the rate for Mid 2 and Treble. Gains and Q go through
 * their rows. Derive designs one boost-or-cut section per switched-on band and folds the master
 * gain into the first section.
 */
#include "paramEq_derive.h"

#include <cmath>
#include <cstring>

#include "boost_cut.h"
#include "clamp.h"
#include "decibels.h"
#include "stream_rate.h"

namespace {

using R = EqRows;

// The rate ratios of the two caps (fs / 2.2 in Hz, fs / 2100 in kHz).
constexpr double kMid2Cap = 0.45454545;
// At 44100 Hz the caps are 20045 Hz for Mid 2 and 21.0 kHz for Treble.
constexpr double kTrebleCapKhz = 0.00047619048;

// clang-format off
constexpr eq::FrequencyMapping kMappings[eq::kBandCount] = {
    // base, ratio, unit
    {25.0,   16.0,  1.0},
    {125.0,  16.0,  1.0},
    {500.0,  16.0,  1.0},
    {2.0,    8.0,   1000.0},
};
// clang-format on

} // namespace

namespace eq {

FrequencyMapping BandFrequencyMapping(int band) {
    return kMappings[ClampValue(band, 0, kBandCount - 1)];
}

double BandFrequency(int band, float word, double fs) {
    const FrequencyMapping m = BandFrequencyMapping(band);
    // Example: Treble word 1 at 32000 Hz gives 2 * 8 = 16 kHz. That is above the 15.24 kHz cap, so
    // 15.24 is returned.
    const double f = m.base * std::pow(m.ratio, static_cast<double>(ClampValue(word, 0.0f, 1.0f)));
    if (fs <= 0.0) return f;
    if (band == kMid2 && f > fs * kMid2Cap) return fs * kMid2Cap;
    if (band == kTreble && f > fs * kTrebleCapKhz) return fs * kTrebleCapKhz;
    return f;
}

float BandFrequencyWord(int band, double frequency) {
    const FrequencyMapping m = BandFrequencyMapping(band);
    // Inverse of the mapping: Bass at 100 Hz gives log(4) / log(16) = 0.5.
    return static_cast<float>(std::log(frequency / m.base) / std::log(m.ratio));
}

double GainDb(float word) {
    return RowValue(kRows[R::kRowGain], word);
}

double QValue(float word) {
    return RowValue(kRows[R::kRowBandQ], word);
}

} // namespace eq

EqSettings Derive(const EqProgram& p, double sampleRateHz) {
    EqSettings s{};
    const double fs = StreamRateHz(sampleRateHz);
    s.sampleRateHz = fs;
    double g = DecibelsToGain(eq::GainDb(p.gain));
    int n = 0;
    for (int b = 0; b < eq::kBandCount; ++b) {
        if (p.bandOn[b] == 0) continue;
        // The boost or cut form is chosen on the float dB value the parameter object shows.
        const float db = static_cast<float>(eq::GainDb(p.bandGain[b]));
        const double hz = eq::BandFrequency(b, p.bandFrequency[b], fs) * eq::BandFrequencyMapping(b).unitHz;
        switch (b) {
        case eq::kBass:
            s.sections[n] = DesignLowShelfBoostCut(hz, fs, db, g);
            break;
        case eq::kTreble:
            s.sections[n] = DesignHighShelfBoostCut(hz, fs, db, g);
            break;
        default:
            // bandQ holds only the peak bands, so it is indexed from kMid1.
            s.sections[n] = DesignPeakBoostCut(hz, fs, eq::QValue(p.bandQ[b - eq::kMid1]), db, g);
            break;
        }
        s.sectionBand[n] = b;
        // Only the first designed section carries the master gain; later ones get unity.
        g = 1.0;
        ++n;
    }
    if (n == 0) {
        // With no band on, one section passes the input scaled by the master gain.
        s.sections[0] = {g, 0.0, 0.0, 0.0, 0.0};
        s.sectionBand[0] = -1;
        n = 1;
    }
    // Section slots past the count are marked -1.
    for (int k = n; k < eq::kBandCount; ++k)
        s.sectionBand[k] = -1;
    s.sectionCount = n;
    return s;
}
