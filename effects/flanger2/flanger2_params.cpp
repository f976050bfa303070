/*
 * Builds the parameter table from the rows and the single preset, shows LowPass through
 * flanger2::LowPassKHz with the input's rate, and clears the two switch bytes no row covers when a
 * program loads.
 */
#include "flanger2_params.h"

#include "descriptor.h"
#include "flanger2_interface.h"

namespace {

const ParamTable kTable = ParamTableOf(flanger2::kRows, kAmbrotFlangerPresets);
static_assert(ParamViewServes<IAmbrotFlangerParams>(flanger2::kRows, 0, 0),
              "the second flanger's view is its rows");

} // namespace

AmbrotFlangerParams::AmbrotFlangerParams() : DspEffect(kAmbrotFlanger, kTable) {}

double AmbrotFlangerParams::ParamDisplayValue(int row, int ch) {
    // Every row other than LowPass keeps the base display.
    if (row != kRowLowPass) return EffectParams::ParamDisplayValue(row, ch);
    // Held while the slot value and the input format are read together.
    Lock lock(*this);
    // Limited by the connected input's rate; unlimited while nothing is connected.
    return flanger2::LowPassKHz(slotFloat(flanger2::kRows[kRowLowPass].word),
                                inputFormat() ? inputSampleRate() : 0.0);
}

void AmbrotFlangerParams::adjustLoadedProgram(void* record) {
    AmbrotFlangerProgram* p = static_cast<AmbrotFlangerProgram*>(record);
    p->mode[2] = 0;
    p->mode[3] = 0;
}
