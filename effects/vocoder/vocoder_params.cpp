#include "vocoder_params.h"

#include "descriptor.h"

namespace {

const ParamTable kTable = {vocoder::kRows, VocoderParams::kRowCount, nullptr, 0, kVocoderPresets};

} // namespace

VocoderParams::VocoderParams() : DspEffect(kAmbrotVocoder, kTable) {}

double VocoderParams::ParamDisplayValue(int row, int ch) {
    return static_cast<float>(EffectParams::ParamDisplayValue(row, ch));
}
