// Page 1: per-channel gain, mix, delay time and feedback.
#include "delay_page.h"

#include "descriptor.h"

DelayPage::DelayPage(IUnknown* outer) : EffectPage(kZephDelay, kDelayPage1Layout, outer, 0) {}

int DelayPage::CreateControls() {
    EffectPage::CreateControls();
    delay_page::CreateSharedControls(*this);
    return 1;
}

int DelayPage::RefreshControls(int id) {
    IDelayParams* p = params<IDelayParams>();
    if (!p || !window()) return 1;
    id = delay_page::RefreshInputLimits(*this, p, id);
    EffectPage::RefreshControls(id);
    delay_page::RefreshShared(*this, p, id, false);
    return 1;
}

INT_PTR DelayPage::OnReceiveMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ControlNotification n;
    if (DecodeNotification(message, wParam, lParam, &n)) {
        if (IDelayParams* p = params<IDelayParams>())
            if (delay_page::HandleShared(*this, p, n)) return 1;
        if (n.kind == NotifyKind::Click) {
            // The meter row's buttons.
            const INT_PTR result = EffectPage::OnReceiveMessage(window, message, wParam, lParam);
            refresh(n.id);
            return result;
        }
    }
    return EffectPage::OnReceiveMessage(window, message, wParam, lParam);
}
