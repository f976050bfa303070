/*
 * The compressor editor's first page: the bound page's faders and bindings, plus the meters, reset
 * texts and reset clicks shared with page 2, and a Threshold fader whose upper limit follows the
 * Gain.
 */
#include "compressor_page.h"

#include "descriptor.h"

CompressorPage::CompressorPage(IUnknown* outer)
    : BoundPage(kCompressorPage1Bindings, kZephCompressor, kCompressorPage1Layout, outer, 0) {}

int CompressorPage::CreateControls() {
    EffectPage::CreateControls();
    compressor_page::CreateSharedControls(*this);
    return 1;
}

int CompressorPage::RefreshControls(int id) {
    ICompressorParams* p = params<ICompressorParams>();
    // ID_EDITOR_REFRESH becomes 0, which stands for every control.
    const int which = id == ID_EDITOR_REFRESH ? 0 : id;
    // The Threshold fader stops where the depth reaches -Gain: set before its value is shown.
    if (p && (which == 0 || which == kIdcGain || which == kIdcThreshold)) {
        float gain = 0.5f;
        p->GetGain(&gain);
        // The limit runs from 0.75 at Gain 0 to 1.25 at Gain 1; the default 0.5 gives 1.0 when
        // GetGain writes nothing.
        SetFaderUpperLimit(control(kIdcThreshold), 0, 0.75f + 0.5f * gain, true);
    }
    return BoundPage::RefreshControls(id);
}

int CompressorPage::OnMeterTimer() {
    if (ICompressorParams* p = params<ICompressorParams>()) compressor_page::ShowMeters(*this, p);
    return 1;
}

INT_PTR CompressorPage::OnReceiveMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ControlNotification n;
    ICompressorParams* p = params<ICompressorParams>();
    // Only decoded clicks reach the reset handling; anything else goes to the bound page.
    if (p && message == BTN_CLICKED && DecodeNotification(message, wParam, lParam, &n) &&
        compressor_page::HandleReset(p, n))
        return 1;
    return BoundPage::OnReceiveMessage(window, message, wParam, lParam);
}
