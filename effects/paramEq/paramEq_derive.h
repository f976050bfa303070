// The equaliser's derive step: the cascade of one section per switched-on band (Bass, Mid 1,
// Mid 2, Treble in that order, the master gain folded into the first one's numerator; a single
// pure-gain section when no band is on), from one program snapshot and the sample rate. Pure: no
// lock, no allocation, no state. The parameter object shows the same values (eq::BandFrequency)
// and the frequency plot draws the same sections.
#pragma once

#include "biquad.h"
#include "paramEq_program.h"

struct EqSettings {
    double sampleRateHz;
    int sectionCount; // 1..4
    BiquadSection sections[eq::kBandCount];
    // The band (eq::Band) each section in use filters; -1 for the pure gain when no band is on.
    int sectionBand[eq::kBandCount];
};

// Every word is clamped (NaN-safe) before use; sampleRateHz <= 0 means 44100. The Mid 2 and
// Treble caps of this rate apply whatever rate the words were set under.
EqSettings Derive(const EqProgram& program, double sampleRateHz);

namespace eq {

// Base and ratio of a band's frequency mapping, in its display unit (Hz; Treble kHz).
struct FrequencyMapping {
    double base, ratio, unitHz;
};
FrequencyMapping BandFrequencyMapping(int band);

// A band's frequency in its display unit from its stored word (clamped to 0..1): Mid 2 capped at
// fs / 2.2, Treble at fs / 2100 kHz; sampleRateHz <= 0 (no rate known): not capped.
double BandFrequency(int band, float word, double sampleRateHz);
// The stored word of a frequency in the band's display unit (not clamped: zero or below gives
// -inf or NaN, which a setter's clamp maps to 0).
float BandFrequencyWord(int band, double frequency);

// Master or band gain in dB and Q from their stored words (clamped).
double GainDb(float word);
double QValue(float word);

} // namespace eq
