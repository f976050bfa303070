// Page 1: per-channel gain, mix, delay time and feedback.
#include "delay_page.h"

#include "descriptor.h"

// Page 1 has no page-2-only controls; the trailing 0 is passed where page 2's constructor passes
// nothing.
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
    // A full refresh (ID_EDITOR_REFRESH) first updates the Output switch and the low-pass limit
    // from the input, then refreshes every bound row as id 0.
    return BoundPage::RefreshControls(delay_page::RefreshInputLimits(*this, p, id));
}
