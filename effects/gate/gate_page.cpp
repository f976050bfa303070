#include "gate_page.h"

#include "descriptor.h"
#include "peak_hold_reset.h"

namespace {

const wchar_t* const kFilterRows[3] = {L"Off", L"LP", L"BP"};
const PeakHoldResetButtons kResetButtons = {kIdcInputReset, kIdcOutputReset};

void setLed(HWND led, UINT message, LPARAM value) {
    if (led) SendMessageW(led, message, MAKEWPARAM(0, 1), value);
}

void showLevels(HWND meter, float left, float right, float peak) {
    if (!meter) return;
    SendMessageW(meter, VUM_SETLEVEL, 0, ZephFloatToBits(left));
    SendMessageW(meter, VUM_SETLEVEL, 1, ZephFloatToBits(right));
    SendMessageW(meter, VUM_SETPEAK, MAKEWPARAM(0, 1), ZephFloatToBits(peak));
}

} // namespace

GatePage::GatePage(IUnknown* outer) : BoundPage(kGatePageBindings, kZephGate, kGatePageLayout, outer, 0) {}

int GatePage::CreateControls() {
    if (!EffectPage::CreateControls()) return 0;
    SetRowTexts(control(kIdcFilterType), kFilterRows, 3);
    // The Pre-Filter belongs to no parameter: its faders rest at their defaults for good.
    for (int id : {kIdcFilterQ, kIdcFilterFreq})
        if (HWND fader = control(id)) SetFaderValue(fader, 0, 0.5f, false);
    setLed(control(kIdcAttackLight), LDM_SETCOLOR, LED_GREEN);
    setLed(control(kIdcSustainLight), LDM_SETCOLOR, LED_GREEN);
    setLed(control(kIdcReleaseLight), LDM_SETCOLOR, LED_RED);
    SetPeakHoldResetTexts(*this, kResetButtons);
    for (const GateFaderMarks& f : kGateFaderMarks)
        if (HWND fader = control(f.id))
            for (int i = 0; i < f.count; ++i)
                SendMessageW(fader, FDM_ADDMARK, 0, ZephFloatToBits(f.marks[i]));
    return 1;
}

int GatePage::RefreshControls(int id) {
    IGateParams* p = params<IGateParams>();
    if (!p || !window()) return 0;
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
    float left = 0.0f, right = 0.0f, peak = 0.0f;
    p->GetInputMeter(&left, 0);
    p->GetInputMeter(&right, 1);
    p->GetInputPeakHold(&peak);
    showLevels(control(kIdcInputMeter), left, right, peak);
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
        BYTE on = 0;
        (p->*light.flag)(&on);
        setLed(control(light.id), LDM_SETSTATE, on);
    }
    p->GetOutputMeter(&left, 0);
    p->GetOutputMeter(&right, 1);
    p->GetOutputPeakHold(&peak);
    showLevels(control(kIdcOutputMeter), left, right, peak);
    return 1;
}

INT_PTR GatePage::OnReceiveMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ControlNotification n;
    if (DecodeNotification(message, wParam, lParam, &n) &&
        HandlePeakHoldReset(params<IGateParams>(), n, kResetButtons))
        return 1;
    return BoundPage::OnReceiveMessage(window, message, wParam, lParam);
}
