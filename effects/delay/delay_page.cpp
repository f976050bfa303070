// Page 1: per-channel gain, mix, delay time and feedback.
#include "delay_page.h"

#include "descriptor.h"

DelayPage::DelayPage(IUnknown* outer)
    : BoundPage(kDelayPage1Bindings, kZephDelay, kDelayPage1Layout, outer, 0) {}

int DelayPage::CreateControls() {
    EffectPage::CreateControls();
    delay_page::CreateSharedControls(*this);
    return 1;
}

int DelayPage::RefreshControls(int id) {
    IDelayParams* p = params<IDelayParams>();
    if (!p || !window()) return 1;
    return BoundPage::RefreshControls(delay_page::RefreshInputLimits(*this, p, id));
}

INT_PTR DelayPage::OnReceiveMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const INT_PTR result = BoundPage::OnReceiveMessage(window, message, wParam, lParam);
    // The meter row's buttons (and any other button no row binds) are refreshed after the
    // framework has handled them.
    ControlNotification n;
    if (DecodeNotification(message, wParam, lParam, &n) && n.kind == NotifyKind::Click &&
        !bindingTable().row(n.id))
        refresh(n.id);
    return result;
}
