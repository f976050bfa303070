// The filter's derive step: everything the per-frame loop uses, from one program snapshot and the
// sample rate, through the rows' mappings, with the frequency caps and the band bound of that
// rate. Pure: no lock, no allocation, no state. The parameter object shows the same values
// (filter::FrequencyHz, filter::QValue) and the frequency plot draws the same sections.
#pragma once

#include "biquad.h"
#include "biquad_pair.h"
#include "double_pair.h"
#include "fast_tan.h"
#include "filter_program.h"

struct FilterSettings {
    double sampleRateHz;
    int mode, poles;       // clamped
    int sectionCount;      // 1 or 2
    double frequencyHz, q; // the static design's, capped and bounded
    double wetGain;        // carried by section 0
    double dryGain;        // times the input, added after the cascade
    BiquadSection sections[2];
    // Modulation (the DSP's update every fourth frame while active).
    bool modulationActive;
    int lfoDest, lfoShape, trackDest;
    double lfoAmountPercent;                         // 0..100
    double trackAmountPercent;                       // -100..+100
    double lfoPeriod, lfoHalfPeriod, lfoPhaseOffset; // in samples
    double trackCoefficient; // envelope smoothing per update, exp(-2200 / (fs * slope ms))
};

// Every word is clamped (NaN-safe) before use; sampleRateHz <= 0 means 44100.
FilterSettings Derive(const FilterProgram& program, double sampleRateHz);

namespace filter {

// Highest frequency of a mode at a rate: fs * 0.45454544 in LP and HP, fs * 0.4 in BP and BR
// (below fs / 2, where the prewarping tangent runs away).
double FrequencyLimit(int mode, double sampleRateHz);
// The frequency of a stored word in Hz, capped by FrequencyLimit (sampleRateHz <= 0: no rate
// known, not capped).
double FrequencyHz(float word, int mode, double sampleRateHz);
// The lowest band Q at which the upper edge of a band geometrically centred on f stays below
// fs / 2.1.
double BandMinQ(double frequencyHz, double sampleRateHz);
// Q of a stored word: LP, HP 0.5 * 16^x; BP, BR 0.125 * 64^x, at least BandMinQ (sampleRateHz
// <= 0: not bounded).
double QValue(float word, int mode, double frequencyHz, double sampleRateHz);
// The stored Q word of a Q value, by the mode's mapping (not clamped).
float QWord(double q, int mode);

// One or two sections for a mode and pole count (both clamped to 0..3); section 0 carries `gain`,
// section 1 gain 1 (the identity when unused). Returns the active section count.
int DesignSections(int mode, int poles, double frequencyHz, double q, double gain, double sampleRateHz,
                   BiquadSection out[2]);

// The modulated design: f and q after the LFO's and the tracking's factors, limited NaN-safely to
// 1 Hz .. FrequencyLimit and 1/64 .. 64, the band modes' Q to at least BandMinQ, then designed.
void DesignModulated(const FilterSettings& s, double frequencyHz, double q, BiquadSection out[2]);

// The LFO's value -1..+1 at phase `ph` samples of a period P with half period H.
double LfoValue(int shape, double ph, double period, double halfPeriod);

// The designs' square root of 2 and four-pole dampings, to the digits the coefficients follow.
constexpr double kDesignSqrt2 = 1.414213562373;
constexpr double kFourPoleDamping0 = 0.7653;
constexpr double kFourPoleDamping1 = 1.84776;
constexpr double kExactPi = 3.14159265358979323846;
constexpr double kMinModulatedHz = 1.0;
constexpr double kMinModulatedQ = 1.0 / 64.0;
constexpr double kMaxModulatedQ = 64.0;

// The modulated low-pass and high-pass designs lane by lane, one form for one design (T double,
// Section BiquadSection) and for two channels side by side (T DoublePair, Section
// BiquadSectionPair). f and q are limited NaN-safely to 1 Hz .. `limit` and 1/64 .. 64;
// K = tan(pi f / fs) = N / D by FastTan's rational (f stays below 0.46 fs, so the argument is
// positive and below pi/2), folded into each section's one division: a second-order section of
// damping c / Q' (Q' = q, or q sqrt 2 in the four-pole forms' first section) multiplied through by
// Q' D^2, a first-order one by D:
//   LP2 b0 = w Q' N^2 / S, HP2 b0 = w Q' D^2 / S, a1 = 2 Q' (D^2 - N^2) / S,
//   a2 = -(Q' D^2 - c N D + Q' N^2) / S, S = Q' D^2 + c N D + Q' N^2;
//   LP1 b0 = b1 = w N / (D + N), HP1 b0 = -b1 = w D / (D + N), a1 = (D - N) / (D + N).
// The same sections as the designs from K (bilinear_sections.h) to the rounding of the fold.
// T{} + v is v in every lane. The lanes go by reference, never by value, so that the same forms
// serve a wider vector inside a function built for it.
template <bool Low, typename T, typename Section>
inline void FoldedSecondOrder(const T& nn, const T& dd, const T& nd, const T& qq, double c, double w,
                              Section& out) {
    const T qdd = qq * dd, qnn = qq * nn, cnd = c * nd;
    const T inv = 1.0 / (qdd + cnd + qnn);
    const T b0 = w * (Low ? qnn : qdd) * inv;
    out = Section{b0, (Low ? 2.0 : -2.0) * b0, b0, 2.0 * (qdd - qnn) * inv, -(qdd - cnd + qnn) * inv};
}

template <bool Low, typename T, typename Section>
inline void FoldedFirstOrder(const T& n, const T& d, double w, Section& out) {
    const T inv = 1.0 / (d + n);
    const T b0 = w * (Low ? n : d) * inv;
    const T zero = T{} + 0.0;
    out = Section{b0, Low ? b0 : -b0, zero, (d - n) * inv, zero};
}

// `poles` 0..3 as the Poles word; `angle` = pi / fs; `w` the wet gain of section 0.
template <bool Low, int Poles, typename T, typename Section>
inline void DesignLowHighFolded(const T& frequency, const T& quality, double limit, double angle, double w,
                                Section out[2]) {
    const T fLo = T{} + kMinModulatedHz, fHi = T{} + limit;
    const T qLo = T{} + kMinModulatedQ, qHi = T{} + kMaxModulatedQ;
    T f = frequency >= fLo ? frequency : fLo;
    f = f > fHi ? fHi : f;
    T q = quality >= qLo ? quality : qLo;
    q = q > qHi ? qHi : q;
    const T x = f * angle;
    const auto upper = x > T{} + kFastTanQuarterPi;
    T n, d;
    FastTanRational(upper ? (T{} + kFastTanHalfPi) - x : x, &n, &d);
    const T kn = upper ? d : n, kd = upper ? n : d;
    const T one = T{} + 1.0, zero = T{} + 0.0;
    const Section identity = {one, zero, zero, zero, zero};
    if constexpr (Poles == 0) {
        FoldedFirstOrder<Low>(kn, kd, w, out[0]);
        out[1] = identity;
    } else {
        const T nn = kn * kn, dd = kd * kd, nd = kn * kd;
        if constexpr (Poles == 1) {
            FoldedSecondOrder<Low>(nn, dd, nd, q, 1.0, w, out[0]);
            out[1] = identity;
        } else if constexpr (Poles == 2) {
            FoldedSecondOrder<Low>(nn, dd, nd, T(q * kDesignSqrt2), 1.0, w, out[0]);
            FoldedFirstOrder<Low>(kn, kd, 1.0, out[1]);
        } else {
            FoldedSecondOrder<Low>(nn, dd, nd, T(q * kDesignSqrt2), kFourPoleDamping0, w, out[0]);
            FoldedSecondOrder<Low>(nn, dd, nd, one, kFourPoleDamping1, 1.0, out[1]);
        }
    }
}

template <bool Low, int Poles, typename T, typename Section>
inline void DesignLowHighRun(const FilterSettings& s, const T* f, const T* q, int count, Section (*out)[2]) {
    const double limit = FrequencyLimit(s.mode, s.sampleRateHz);
    const double angle = kExactPi / s.sampleRateHz;
    for (int u = 0; u < count; ++u)
        DesignLowHighFolded<Low, Poles>(f[u], q[u], limit, angle, s.wetGain, out[u]);
}

// `count` modulated designs of the settings' low-pass or high-pass mode and pole count (the mode
// and the pole count chosen once for all of them).
// The index 0..7 of the settings' low-pass or high-pass form: Poles (clamped), plus 4 in HP.
inline int LowHighForm(const FilterSettings& s) {
    const int poles = s.poles < 0 ? 0 : s.poles > 3 ? 3 : s.poles;
    return s.mode == kModeLowpass ? poles : poles + 4;
}

// `count` modulated designs of the settings' low-pass or high-pass mode and pole count (the mode
// and the pole count chosen once for all of them).
template <typename T, typename Section>
inline void DesignLowHighModulated(const FilterSettings& s, const T* f, const T* q, int count,
                                   Section (*out)[2]) {
    using Run = void (*)(const FilterSettings&, const T*, const T*, int, Section(*)[2]);
    static constexpr Run kForms[8] = {
        DesignLowHighRun<true, 0, T, Section>,  DesignLowHighRun<true, 1, T, Section>,
        DesignLowHighRun<true, 2, T, Section>,  DesignLowHighRun<true, 3, T, Section>,
        DesignLowHighRun<false, 0, T, Section>, DesignLowHighRun<false, 1, T, Section>,
        DesignLowHighRun<false, 2, T, Section>, DesignLowHighRun<false, 3, T, Section>,
    };
    kForms[LowHighForm(s)](s, f, q, count, out);
}

} // namespace filter
