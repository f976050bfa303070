#include "distortion_page.h"

#include "descriptor.h"
#include "peak_hold_reset.h"

namespace {

const PeakHoldResetButtons kResetButtons = {kIdcInputButton, kIdcOutputButton};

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

int DistortionPage::CreateControls() {
    if (!BoundPage::CreateControls()) return 0;
    SetPeakHoldResetTexts(*this, kResetButtons);
    return 1;
}

INT_PTR DistortionPage::OnReceiveMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ControlNotification n;
    if (DecodeNotification(message, wParam, lParam, &n) &&
        HandlePeakHoldReset(connected() ? boundParams() : nullptr, n, kResetButtons))
        return 1;
    return BoundPage::OnReceiveMessage(window, message, wParam, lParam);
}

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
