/*
 * Gives the vocoder a parameter table built from its rows and presets, and reports each display
 * value rounded to single precision.
 */
#include "vocoder_params.h"

#include "descriptor.h"
#include "vocoder_interface.h"

namespace {

const ParamTable kTable = ParamTableOf(vocoder::kRows, kVocoderPresets);
static_assert(ParamViewServes<IVocoderParams>(vocoder::kRows, 0, 0), "the vocoder's view is its rows");

} // namespace

VocoderParams::VocoderParams() : DspEffect(kAmbrotVocoder, kTable) {}

double VocoderParams::ParamDisplayValue(int row, int ch) {
    // The float result is widened back to double on return.
    return static_cast<float>(EffectParams::ParamDisplayValue(row, ch));
}
