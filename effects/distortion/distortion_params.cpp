#include "distortion_params.h"

#include <iterator>

#include "descriptor.h"
#include "distortion_interface.h"
#include "own_meter_ops.h"

namespace {

// Slots 50 to 55, after the seven groups; the distortion has no indicators between the sides.
const void* const kExtras[] = {ZEPH_INPUT_METER_SLOTS, ZEPH_OUTPUT_METER_SLOTS};

const ParamTable kTable = ParamTableOf(distortion::kRows, kExtras, kDistortionPresets);
static_assert(ParamViewServes<IDistortionParams>(distortion::kRows, 0, std::size(kExtras)),
              "the distortion's view is its rows and extras");

} // namespace

DistortionParams::DistortionParams() : DspEffect(kPyrelDistortion, kTable) {
    setOwnMeterForm(MeterForm::SinceLastRead);
}
