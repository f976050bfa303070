#include "chorus_page.h"

#include "descriptor.h"

namespace {

const wchar_t* const kVoiceRows[4] = {L"1", L"2", L"3", L"4"};

} // namespace

ChorusPage::ChorusPage(IUnknown* outer)
    : BoundPage(kChorusPageBindings, kZephChorus, kChorusPageLayout, outer, 0) {}

int ChorusPage::CreateControls() {
    if (!EffectPage::CreateControls()) return 0;
    SetRowTexts(control(kIdcVoices), kVoiceRows, 4);
    CreateOutputSwitch(*this, kIdcOutput);
    return 1;
}

int ChorusPage::RefreshControls(int id) {
    IChorusParams* p = params<IChorusParams>();
    if (!p || !window()) return 0;
    if (id == ID_EDITOR_REFRESH) {
        EnableOutputSwitch(*this, kIdcOutput);
        id = 0;
    }
    BoundPage::RefreshControls(id);
    if (id == 0 || id == kIdcOutput)
        if (HWND width = control(kIdcWidth)) EnableWindow(width, bindingTable().outputStereo(*this, p));
    return 1;
}

INT_PTR ChorusPage::OnReceiveMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const INT_PTR result = BoundPage::OnReceiveMessage(window, message, wParam, lParam);
    // The meter row's buttons (and any other button no row binds) are refreshed after the
    // framework has handled them.
    ControlNotification n;
    if (DecodeNotification(message, wParam, lParam, &n) && n.kind == NotifyKind::Click &&
        !bindingTable().row(n.id))
        refresh(n.id);
    return result;
}
