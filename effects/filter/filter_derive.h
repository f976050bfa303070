// The filter's derive step: everything the per-frame loop uses, from one program snapshot and the
// sample rate, through the rows' mappings, with the frequency caps and the band bound of that
// rate. Pure: no lock, no allocation, no state. The parameter object shows the same values
// (filter::FrequencyHz, filter::QValue) and the frequency plot draws the same sections.
#pragma once

#include "biquad.h"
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

} // namespace filter
