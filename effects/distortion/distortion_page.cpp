#include "distortion_page.h"

#include "descriptor.h"

namespace {

using Meter = HRESULT (STDMETHODCALLTYPE IDistortionParams::*)(float*, int);
using Peak = HRESULT (STDMETHODCALLTYPE IDistortionParams::*)(float*);

void showLevels(HWND meter, IDistortionParams* p, Meter level, Peak peakHold) {
    if (!meter) return;
    float left = 0.0f, right = 0.0f, peak = 0.0f;
    (p->*level)(&left, 0);
    (p->*level)(&right, 1);
    (p->*peakHold)(&peak);
    SendMessageW(meter, VUM_SETLEVEL, 0, ZephFloatToBits(left));
    SendMessageW(meter, VUM_SETLEVEL, MAKEWPARAM(1, 1), ZephFloatToBits(right));
    SendMessageW(meter, VUM_SETPEAK, MAKEWPARAM(0, 1), ZephFloatToBits(peak));
}

} // namespace

DistortionPage::DistortionPage(IUnknown* outer)
    : BoundPage(kDistortionPageBindings, kPyrelDistortion, kDistortionPageLayout, outer, 0) {}

int DistortionPage::OnMeterTimer() {
    BoundPage::OnMeterTimer();
    IDistortionParams* p = connected() ? boundParams() : nullptr;
    if (!p) return 1;
    showLevels(control(kIdcInputMeter), p, &IDistortionParams::GetInputMeter,
               &IDistortionParams::GetInputPeakHold);
    showLevels(control(kIdcOutputMeter), p, &IDistortionParams::GetOutputMeter,
               &IDistortionParams::GetOutputPeakHold);
    return 1;
}
