#include "flanger_page.h"

#include "descriptor.h"

namespace {

const wchar_t* const kShapeRows[2] = {L"Triangle", L"Sine"};

} // namespace

FlangerPage::FlangerPage(IUnknown* outer)
    : BoundPage(kFlangerPageBindings, kZephFlanger, kFlangerPageLayout, outer, 0) {}

int FlangerPage::CreateControls() {
    if (!EffectPage::CreateControls()) return 0;
    CreateOutputSwitch(*this, kIdcOutput);
    SetButtonTexts(control(kIdcFxPhase), L"normal", L"invert");
    SetRowTexts(control(kIdcLfoShape), kShapeRows, 2);
    return 1;
}

int FlangerPage::RefreshControls(int id) {
    IFlangerParams* p = params<IFlangerParams>();
    if (!p || !window()) return 0;
    if (id == ID_EDITOR_REFRESH) {
        EnableOutputSwitch(*this, kIdcOutput);
        id = 0;
    }
    BoundPage::RefreshControls(id);
    if (id == 0 || id == kIdcOutput)
        if (HWND phase = control(kIdcPhase)) EnableWindow(phase, bindingTable().outputStereo(*this, p));
    return 1;
}

INT_PTR FlangerPage::OnReceiveMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const INT_PTR result = BoundPage::OnReceiveMessage(window, message, wParam, lParam);
    // The meter row's buttons (and any other button no row binds) are refreshed after the
    // framework has handled them.
    ControlNotification n;
    if (DecodeNotification(message, wParam, lParam, &n) && n.kind == NotifyKind::Click &&
        !bindingTable().row(n.id))
        refresh(n.id);
    return result;
}
