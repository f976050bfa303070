// Page 1: master gain and the four bands, each band's faders enabled with its switch.
#include <cmath>

#include "descriptor.h"
#include "paramEq_page.h"

namespace eq_page {

// The rate falls back to 44100 when GetWaveFormat fails or reports a rate of zero.
double InputRate(IEqParams* p) {
    WAVEFORMATEX input{};
    if (SUCCEEDED(p->GetWaveFormat(&input, 0)) && input.nSamplesPerSec) return input.nSamplesPerSec;
    return 44100.0;
}

// If GetBandOn fails, `on` stays 0 and the band reads as off.
bool BandOn(IEqParams* p, int band) {
    BYTE on = 0;
    p->GetBandOn(&on, band);
    return on != 0;
}

void RefreshUnboundClick(EffectPage& page, const PageBindings& rows, UINT message, WPARAM wParam,
                         LPARAM lParam) {
    ControlNotification n;
    // Only clicks are handled, and only on ids that no row of the binding table names; the bound
    // controls are refreshed by the framework.
    if (!DecodeNotification(message, wParam, lParam, &n) || n.kind != NotifyKind::Click) return;
    for (int i = 0; i < rows.rowCount(); ++i)
        if (rows.rowId(i) == n.id) return;
    page.refresh(n.id);
}

} // namespace eq_page

EqPage::EqPage(IUnknown* outer) : BoundPage(kEqPage1Bindings, kZephParamEQ, kEqPage1Layout, outer, 0) {}

int EqPage::CreateControls() {
    EffectPage::CreateControls();
    for (const EqBandControls& b : kEqBandControls)
        SetButtonTexts(control(b.on), L"Off", L"Gain");
    return 1;
}

int EqPage::RefreshControls(int id) {
    IEqParams* p = params<IEqParams>();
    if (!p || !window()) return 1;
    if (id == ID_EDITOR_REFRESH) {
        // Mid 2 stops at fs / 2.2 and Treble at fs / 2.1 (within the faders' range).
        const double fs = eq_page::InputRate(p);
        // These are fader positions, clamped to 1. At fs = 22050, treble = ln(5.25) / ln(8) ≈
        // 0.80, while mid2 = ln(20.05) / ln(16) ≈ 1.08 clamps to 1.
        const double mid2 = std::log(fs / 1100.0) / std::log(16.0);
        const double treble = std::log(fs / 4200.0) / std::log(8.0);
        SetFaderUpperLimit(control(kIdcMid2Frequency), 0, static_cast<float>(mid2 < 1.0 ? mid2 : 1.0), true);
        SetFaderUpperLimit(control(kIdcTrebleFrequency), 0, static_cast<float>(treble < 1.0 ? treble : 1.0),
                           true);
        // Setting id to 0 makes the base refresh every control and re-enables every band below.
        id = 0;
    }
    BoundPage::RefreshControls(id);
    for (int band = 0; band < 4; ++band) {
        const EqBandControls& b = kEqBandControls[band];
        // For a single id, only the band whose switch it is gets its faders re-enabled.
        if (id != 0 && id != b.on) continue;
        const bool on = eq_page::BandOn(p, band);
        // Bass and Treble have q 0 and are skipped.
        for (int other : {b.gain, b.frequency, b.q})
            if (other) EnableWindow(control(other), on);
    }
    return 1;
}

INT_PTR EqPage::OnReceiveMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The base handles the message first; its result is returned unchanged.
    const INT_PTR result = BoundPage::OnReceiveMessage(window, message, wParam, lParam);
    eq_page::RefreshUnboundClick(*this, bindingTable(), message, wParam, lParam);
    return result;
}
