#include "distortion_params.h"

#include <iterator>

#include "descriptor.h"
#include "distortion_interface.h"
#include "own_meter_ops.h"

namespace {

// Slots 50 to 55, after the seven groups; the distortion has no indicators between the sides.
const void* const kExtras[] = {
    reinterpret_cast<const void*>(&OwnMeterOps::GetInputMeter),
    reinterpret_cast<const void*>(&OwnMeterOps::GetInputPeakHold),
    reinterpret_cast<const void*>(&OwnMeterOps::ResetInputPeakHold),
    reinterpret_cast<const void*>(&OwnMeterOps::GetOutputMeter),
    reinterpret_cast<const void*>(&OwnMeterOps::GetOutputPeakHold),
    reinterpret_cast<const void*>(&OwnMeterOps::ResetOutputPeakHold),
};

const ParamTable kTable = {distortion::kRows, DistortionParams::kRowCount, kExtras, 6, kDistortionPresets};
static_assert(ParamViewServes<IDistortionParams>(distortion::kRows, 0, std::size(kExtras)),
              "the distortion's view is its rows and extras");

} // namespace

DistortionParams::DistortionParams() : DspEffect(kPyrelDistortion, kTable) {
    setOwnMeterForm(MeterForm::SinceLastRead);
}
