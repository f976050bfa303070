// The tone filter of a delay's feed path read through its rows: the delay and the multi-tap name
// the rows Highpass, Lowpass, HpMode and LpMode and the program's words highpass, lowpass, hpMode
// and lpMode. Pure, as a derive step is.
#pragma once

#include "clamp.h"
#include "corner_limit.h"
#include "param_mapping.h"
#include "tone_sections.h"

// The Low Pass corner in kHz, held below the Nyquist frequency of `sampleRateHz`.
template <class Rows> double ToneLowpassKHz(const ParamRow* rows, float lowpass, double sampleRateHz) {
    return LimitCorner(RowValue(rows[Rows::kRowLowpass], lowpass), sampleRateHz, 1000.0);
}

// Writes the program's tone sections to `sections` (room for two) and returns their count.
template <class Rows, class Program>
int ToneSectionsOfProgram(const ParamRow* rows, const Program& p, double sampleRateHz,
                          BiquadSection* sections) {
    const double highpassHz = RowValue(rows[Rows::kRowHighpass], p.highpass);
    const double lowpassHz = ToneLowpassKHz<Rows>(rows, p.lowpass, sampleRateHz) * 1000.0;
    return DesignToneSections(ClampValue(p.hpMode, 0, rows[Rows::kRowHpMode].steps - 1), highpassHz,
                              ClampValue(p.lpMode, 0, rows[Rows::kRowLpMode].steps - 1), lowpassHz,
                              sampleRateHz, sections);
}
