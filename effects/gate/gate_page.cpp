/*
 * Drives the noise gate's editor page over IGateParams. Creation sets the inert Pre-Filter faders,
 * the light colours and the reset buttons' texts. Each refresh caps the Close fader at Open before
 * the bound table shows values. The meter timer reads both meters and the four stage flags, and
 * messages go first to the peak-hold reset buttons.
 */
#include "gate_page.h"

#include "descriptor.h"
#include "peak_hold_reset.h"

namespace {

const PeakHoldResetButtons kResetButtons = {kIdcInputReset, kIdcOutputReset};

void setLed(HWND led, UINT message, LPARAM value) {
    // A null handle, for a control the layout lacks, is skipped, so callers can pass control()
    // unchecked.
    if (led) SendMessageW(led, message, MAKEWPARAM(0, 1), value);
}

} // namespace

GatePage::GatePage(IUnknown* outer) : BoundPage(kGatePageBindings, kZephGate, kGatePageLayout, outer, 0) {}

int GatePage::CreateControls() {
    if (!EffectPage::CreateControls()) return 0;
    // The Pre-Filter belongs to no parameter: its faders rest at their defaults for good.
    for (int id : {kIdcFilterQ, kIdcFilterFreq})
        if (HWND fader = control(id)) SetFaderValue(fader, 0, 0.5f, false);
    setLed(control(kIdcAttackLight), LDM_SETCOLOR, LED_GREEN);
    setLed(control(kIdcSustainLight), LDM_SETCOLOR, LED_GREEN);
    setLed(control(kIdcReleaseLight), LDM_SETCOLOR, LED_RED);
    SetPeakHoldResetTexts(*this, kResetButtons);
    return 1;
}

int GatePage::RefreshControls(int id) {
    IGateParams* p = params<IGateParams>();
    if (!p || !window()) return 0;
    // The limit is set on a full refresh (ID_EDITOR_REFRESH or 0) and whenever Open or Close is
    // the control, always before the base class shows Close's value.
    const bool close = id == ID_EDITOR_REFRESH || id == 0 || id == kIdcOpen || id == kIdcClose;
    if (close) {
        float open = 0.0f;
        p->GetOpen(&open);
        if (HWND fader = control(kIdcClose)) SetFaderUpperLimit(fader, 0, open, true);
    }
    // The table shows Close last, after the other faders.
    return BoundPage::RefreshControls(id);
}

int GatePage::OnMeterTimer() {
    IGateParams* p = params<IGateParams>();
    if (!p || !window()) return 1;
    // Both sides are read whether or not the page has their meters; levels without redraw.
    ShowOwnMeter(control(kIdcInputMeter), ReadOwnMeter(p, true), false);
    using Flag = HRESULT (STDMETHODCALLTYPE IGateParams::*)(BYTE*);
    const struct {
        int id;
        Flag flag;
    } lights[] = {
        {kIdcAttackLight, &IGateParams::GetAttackFlag},
        {kIdcDecayLight, &IGateParams::GetDecayFlag},
        {kIdcSustainLight, &IGateParams::GetSustainFlag},
        {kIdcReleaseLight, &IGateParams::GetReleaseFlag},
    };
    for (const auto& light : lights) {
        // A flag call that fails leaves this at 0, so that light shows off.
        BYTE on = 0;
        (p->*light.flag)(&on);
        setLed(control(light.id), LDM_SETSTATE, on);
    }
    ShowOwnMeter(control(kIdcOutputMeter), ReadOwnMeter(p, false), false);
    return 1;
}

INT_PTR GatePage::OnReceiveMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ControlNotification n;
    // A notification handled as a peak-hold reset stops here; anything else, including one that
    // does not decode, goes to the bound page.
    if (DecodeNotification(message, wParam, lParam, &n) &&
        HandlePeakHoldReset(params<IGateParams>(), n, kResetButtons))
        return 1;
    return BoundPage::OnReceiveMessage(window, message, wParam, lParam);
}
