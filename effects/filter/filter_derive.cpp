/*
 * Derive turns one filter program and the stream rate into FilterSettings. It maps each word
 * through its row, caps the frequency for the mode, holds band Q at its lower bound, and designs
 * the static sections. The filter helpers serve the modulated path too: DesignModulated limits a
 * swept f and q again, then designs band modes through DesignSections and low-pass and high-pass
 * through the folded block routine. LfoValue gives the sweep's waveform. No function here keeps
 * state between calls.
 */
#include "filter_derive.h"

#include <cmath>

#include "band_biquad.h"
#include "bilinear_sections.h"
#include "clamp.h"
#include "decibels.h"
#include "stream_rate.h"

namespace {

using R = FilterRows;
const ParamRow* const kRows = filter::kRows;

// The design's limits are single-precision ratios of the rate (5/11 and 0.4 as floats) and its pi
// has twelve digits: the coefficients and the frequency limits follow these values to the bit.
constexpr double kLowHighCap = 0.45454544f;
constexpr double kBandCap = 0.4f;
constexpr double kBandEdge = 0.47619047619047616; // 1 / 2.1
constexpr double kPi = 3.14159265359;
constexpr double kSqrt2 = filter::kDesignSqrt2;

} // namespace

namespace filter {

double FrequencyLimit(int mode, double sampleRateHz) {
    // At 44100 Hz the cap is about 20045 Hz in LP and HP, and 17640 Hz in BP and BR.
    return sampleRateHz * (IsBand(mode) ? kBandCap : kLowHighCap);
}

double FrequencyHz(float word, int mode, double sampleRateHz) {
    const double f = RowValue(kRows[R::kRowFrequency], word);
    // With no rate known there is nothing to cap against, so the row's value is returned as it is.
    if (sampleRateHz <= 0.0) return f;
    const double limit = FrequencyLimit(mode, sampleRateHz);
    return f > limit ? limit : f;
}

double BandMinQ(double frequencyHz, double sampleRateHz) {
    // n is fs / 2.1. Since f is capped at 0.4 fs, which is below n, the denominator stays
    // positive. Example: at fs 44100 and f 10000, n is 21000 and the bound is 2.1e8 / 3.41e8,
    // about 0.62.
    const double n = sampleRateHz * kBandEdge;
    return frequencyHz * n / (n * n - frequencyHz * frequencyHz);
}

double QValue(float word, int mode, double frequencyHz, double sampleRateHz) {
    const double x = ClampValue(word, 0.0f, 1.0f);
    // x runs 0..1, so the LP and HP Q runs 0.5..8.
    if (!IsBand(mode)) return 0.5 * std::pow(16.0, x);
    // The band Q runs 0.125..8 before the bound is applied.
    const double q = 0.125 * std::pow(64.0, x);
    if (sampleRateHz <= 0.0) return q;
    const double qmin = BandMinQ(frequencyHz, sampleRateHz);
    return q < qmin ? qmin : q;
}

float QWord(double q, int mode) {
    // This inverts the two mappings of QValue, so a band Q of 1 gives log 8 / log 64 = 0.5. A Q
    // raised by BandMinQ returns a word above the stored one.
    if (IsBand(mode)) return static_cast<float>(std::log10(8.0 * q) / std::log10(64.0));
    return static_cast<float>(std::log10(2.0 * q) / std::log10(16.0));
}

namespace {

// The low-pass and high-pass designs of a pole count from the prewarping constant K of f.
int DesignLowHigh(bool low, int poles, double k, double q, double w, BiquadSection out[2]) {
    // Poles 0 gives one first-order section. Poles 1 gives one second-order section of damping
    // 1/q. Poles 2 gives a second-order section at q√2 plus a first-order one. Poles 3 gives two
    // second-order sections with the four-pole dampings. Only section 0 is passed w.
    switch (poles) {
    case 0:
        out[0] = low ? LowpassFromK1(k, w) : HighpassFromK1(k, w);
        return 1;
    case 1:
        out[0] = low ? LowpassFromK2(k, w, 1.0 / q) : HighpassFromK2(k, w, 1.0 / q);
        return 1;
    case 2:
        out[0] = low ? LowpassFromK2(k, w, 1.0 / (q * kSqrt2)) : HighpassFromK2(k, w, 1.0 / (q * kSqrt2));
        out[1] = low ? LowpassFromK1(k) : HighpassFromK1(k);
        return 2;
    default:
        out[0] = low ? LowpassFromK2(k, w, kFourPoleDamping0 / (q * kSqrt2))
                     : HighpassFromK2(k, w, kFourPoleDamping0 / (q * kSqrt2));
        out[1] = low ? LowpassFromK2(k, 1.0, kFourPoleDamping1) : HighpassFromK2(k, 1.0, kFourPoleDamping1);
        return 2;
    }
}

} // namespace

int DesignSections(int mode, int poles, double f, double q, double w, double fs, BiquadSection out[2]) {
    mode = ClampValue(mode, 0, 3);
    poles = ClampValue(poles, 0, 3);
    const BiquadSection identity = {1.0, 0.0, 0.0, 0.0, 0.0};
    // The second section is preset to the identity, so the one-section designs leave it passing
    // the signal through.
    out[1] = identity;
    switch (mode) {
    case kModeLowpass:
    case kModeHighpass:
        return DesignLowHigh(mode == kModeLowpass, poles, BilinearK(f, fs), q, w, out);
    case kModeBandpass:
        // In the band modes, poles 0 and 1 give the same two-pole design, and poles 2 and 3 give
        // the four-pole one.
        if (poles < 2) {
            out[0] = DesignBandpass2(f, fs, q, w);
            return 1;
        }
        DesignBandpass4(f, fs, q, w, out);
        return 2;
    default:
        if (poles < 2) {
            out[0] = DesignBandreject2(f, fs, q, w);
            return 1;
        }
        DesignBandreject4(f, fs, q, w, out);
        return 2;
    }
}

void DesignModulated(const FilterSettings& s, double f, double q, BiquadSection out[2]) {
    if (IsBand(s.mode)) {
        const double fs = s.sampleRateHz;
        f = ClampValue(f, kMinModulatedHz, FrequencyLimit(s.mode, fs));
        q = ClampValue(q, kMinModulatedQ, kMaxModulatedQ);
        // The bound is taken from the f already limited above, so it matches the f that is
        // actually designed.
        const double qmin = BandMinQ(f, fs);
        if (q < qmin) q = qmin;
        DesignSections(s.mode, s.poles, f, q, s.wetGain, fs, out);
        return;
    }
    // The low-pass and high-pass designs on the rational tangent, as the block routine makes them
    // two channels at a time.
    BiquadSection one[1][2];
    // A single design: count 1 into a one-row table. The template limits f and q itself.
    DesignLowHighModulated(s, &f, &q, 1, one);
    out[0] = one[0][0];
    out[1] = one[0][1];
}

double LfoValue(int shape, double ph, double period, double half) {
    switch (shape) {
    case kShapeRect:
        // The value is -1 up to and including the half period.
        return ph <= half ? -1.0 : 1.0;
    case kShapeSaw:
        return 2.0 * ph / period - 1.0;
    case kShapeTriangle:
        // The value goes from -1 at phase 0 to +1 at the half period, then back down.
        return ph < half ? -1.0 + 2.0 * ph / half : -1.0 + 2.0 * (period - ph) / half;
    default:
        // One sine cycle spans the period: at a quarter period the argument is π/2 and the value
        // is 1.
        return std::sin(ph * kPi / half);
    }
}

} // namespace filter

FilterSettings Derive(const FilterProgram& p, double sampleRateHz) {
    FilterSettings s{};
    const double fs = StreamRateHz(sampleRateHz);
    s.sampleRateHz = fs;
    s.mode = ClampValue(p.mode, 0, 3);
    s.poles = ClampValue(p.poles, 0, 3);
    s.lfoDest = ClampValue(p.lfoDest, 0, 2);
    s.lfoShape = ClampValue(p.lfoShape, 0, 3);
    s.trackDest = ClampValue(p.trackDest, 0, 2);

    const double g = DecibelsToGain(RowValue(kRows[R::kRowGain], p.gain));
    const double mix = RowValue(kRows[R::kRowMix], p.mix) * 0.01;
    // Example: with a gain of 0 dB (g 1) and a 25% mix, dry is 0.75 and wet is 0.25.
    s.dryGain = g * (1.0 - mix);
    s.wetGain = g * mix;
    // Capped and bounded with this rate, whatever rate the words were set under.
    s.frequencyHz = filter::FrequencyHz(p.frequency, s.mode, fs);
    s.q = filter::QValue(p.q, s.mode, s.frequencyHz, fs);
    s.sectionCount = filter::DesignSections(s.mode, s.poles, s.frequencyHz, s.q, s.wetGain, fs, s.sections);

    s.modulationActive = s.lfoDest != filter::kDestOff || s.trackDest != filter::kDestOff;
    s.lfoAmountPercent = RowValue(kRows[R::kRowLfoAmount], p.lfoAmount);
    s.trackAmountPercent = RowValue(kRows[R::kRowTrackAmount], p.trackAmount);
    // The period is in samples, for example 44100 / 2 Hz = 22050.
    s.lfoPeriod = fs / RowValue(kRows[R::kRowLfoFrequency], p.lfoFrequency);
    s.lfoHalfPeriod = s.lfoPeriod * 0.5;
    // 0.0027777… is 1/360, so a phase row value of 90 shifts the second channel by a quarter
    // period.
    s.lfoPhaseOffset = s.lfoPeriod * RowValue(kRows[R::kRowLfoPhase], p.lfoPhase) * 0.002777777777777778;
    s.trackCoefficient = std::exp(-2200.0 / (fs * RowValue(kRows[R::kRowTrackSlope], p.trackSlope)));
    return s;
}
