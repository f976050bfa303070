/*
 * Builds on the bound page: it captions the two peak-hold Reset buttons after the framework's
 * controls exist, sends their clicks to the peak-hold reset, and on each meter timer tick draws
 * the effect's own input and output levels.
 */
#include "distortion_page.h"

#include "descriptor.h"
#include "peak_hold_reset.h"

namespace {

const PeakHoldResetButtons kResetButtons = {kIdcInputButton, kIdcOutputButton};

// A side's levels read only for a meter the page has, right level redrawn.
void showLevels(HWND meter, IDistortionParams* p, bool input) {
    if (meter) ShowOwnMeter(meter, ReadOwnMeter(p, input), true);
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
    // The reset handler gets null params while unconnected; a message it does not handle goes to
    // the bound page.
    if (DecodeNotification(message, wParam, lParam, &n) &&
        HandlePeakHoldReset(connected() ? boundParams() : nullptr, n, kResetButtons))
        return 1;
    return BoundPage::OnReceiveMessage(window, message, wParam, lParam);
}

int DistortionPage::OnMeterTimer() {
    BoundPage::OnMeterTimer();
    IDistortionParams* p = connected() ? boundParams() : nullptr;
    // Unconnected, the meters are left untouched but the tick still reports success.
    if (!p) return 1;
    showLevels(control(kIdcInputMeter), p, true);
    showLevels(control(kIdcOutputMeter), p, false);
    return 1;
}
