// Page 2: the cascade's response with a gain and a frequency handle per band, the band switches
// and the two Q faders.
#include "descriptor.h"
#include "paramEq_page.h"

namespace {

enum Marker : int {
    kMarkerBassGain,
    kMarkerBassFrequency,
    kMarkerMid1,
    kMarkerMid2,
    kMarkerTrebleGain,
    kMarkerTrebleFrequency,
    kMarkerCount
};

// What each marker shows: its band, whether its position is the gain handle (else the frequency
// handle), whether it also has the gain handle as its second position, its kind while the band is
// on, the control refreshed after a drag of its position.
struct MarkerRow {
    int band;
    bool gainPosition;
    bool gainSecond;
    int kind;
    int refreshId;
};
// clang-format off
const MarkerRow kMarkers[kMarkerCount] = {
    // band, gain position, gain second, kind,             refreshed
    {0,      true,          false,       PMK_LEFT,         kIdcBassGain},
    {0,      false,         false,       PMK_VLINE_BOTTOM, kIdcBassFrequency},
    {1,      false,         true,        PMK_VLINE_FREE,   kIdcMid1Frequency},
    {2,      false,         true,        PMK_VLINE_FREE,   kIdcMid2Frequency},
    {3,      true,          false,       PMK_RIGHT,        kIdcTrebleGain},
    {3,      false,         false,       PMK_VLINE_BOTTOM, kIdcTrebleFrequency},
};
// clang-format on

void sendFloat(HWND control, UINT message, WPARAM wParam, float value) {
    if (control) SendMessageW(control, message, wParam, ZephFloatToBits(value));
}

float gainHandle(IEqParams* p, int band) {
    float y = 0.5f;
    p->GetBandGainHandle(&y, band);
    return y;
}

float frequencyHandle(IEqParams* p, int band) {
    float x = 0.0f;
    p->GetBandFrequencyHandle(&x, band);
    return x;
}

} // namespace

EqPage2::EqPage2(IUnknown* outer) : BoundPage(kEqPage2Bindings, kZephParamEQ, kEqPage2Layout, outer) {}

int EqPage2::CreateControls() {
    EffectPage2::CreateControls();
    for (const EqBandControls& b : kEqBandControls)
        SetButtonTexts(control(b.on), L"Off", L"On");
    HWND plot = control(kIdcPlot);
    if (!plot) return 1;
    sendFloat(plot, FPM_SETTOP, 0, 40.0f);
    sendFloat(plot, FPM_SETRANGE, 0, 80.0f);
    SendMessageW(plot, PTM_SETMARKERCOUNT, 0, kMarkerCount);
    SendMessageW(plot, FPM_SETCAPACITY, 0, 4);
    SendMessageW(plot, FPM_SETSECTIONCOUNT, 0, 1);
    SendMessageW(plot, FPM_SETSECTIONCOUNT, 1, 1);
    if (IEqParams* p = params<IEqParams>()) attachSections(p);
    SendMessageW(plot, PTM_SETCURVEMODE, 0, 0);
    return 1;
}

void EqPage2::attachSections(IEqParams* p) {
    for (int i = 0; i < 4; ++i) {
        const BiquadSection* section = nullptr;
        if (SUCCEEDED(p->GetSectionCoefficients(&section, i)))
            SendMessageW(control(kIdcPlot), FPM_SETSECTION, MAKEWPARAM(i, 0),
                         reinterpret_cast<LPARAM>(section));
    }
}

// Every marker's kind by its band's switch and its positions (cheap enough to show all at every
// refresh: the master gain moves every gain handle).
void EqPage2::showMarkers(IEqParams* p) {
    HWND plot = control(kIdcPlot);
    if (!plot) return;
    bool on[4];
    for (int band = 0; band < 4; ++band)
        on[band] = eq_page::BandOn(p, band);
    for (int i = 0; i < kMarkerCount; ++i) {
        const MarkerRow& m = kMarkers[i];
        const float pos = m.gainPosition ? gainHandle(p, m.band) : frequencyHandle(p, m.band);
        sendFloat(plot, PTM_SETMARKERPOS, MAKEWPARAM(i, 0), pos);
        if (m.gainSecond) sendFloat(plot, PTM_SETMARKERPOS2, MAKEWPARAM(i, 0), gainHandle(p, m.band));
        SendMessageW(plot, PTM_SETMARKERKIND, MAKEWPARAM(i, 0), on[m.band] ? m.kind : PMK_NONE);
    }
}

int EqPage2::RefreshControls(int id) {
    IEqParams* p = params<IEqParams>();
    if (!p || !window()) return 1;
    HWND plot = control(kIdcPlot);
    if (id == ID_EDITOR_REFRESH) {
        sendFloat(plot, FPM_SETSAMPLERATE, 0, static_cast<float>(eq_page::InputRate(p)));
        // The records stay where they are; a page built before it was connected gets them here.
        attachSections(p);
        id = 0;
    }
    BoundPage::RefreshControls(id);
    EnableWindow(control(kIdcMid1Q), eq_page::BandOn(p, 1));
    EnableWindow(control(kIdcMid2Q), eq_page::BandOn(p, 2));
    showMarkers(p);
    if (plot) {
        int count = 1;
        p->GetSectionCount(&count);
        SendMessageW(plot, FPM_SETSECTIONCOUNT, 0, count);
        SendMessageW(plot, GPM_UPDATE, 1, 1);
    }
    return 1;
}

INT_PTR EqPage2::OnReceiveMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    IEqParams* p = params<IEqParams>();
    ControlNotification n;
    // The plot's notifications name no window: they are taken before the bound controls'. Dragging
    // a handle sends no MIDI.
    if (p && (message == PTN_MARKERPOS || message == PTN_MARKERPOS2) &&
        DecodeNotification(message, wParam, lParam, &n)) {
        if (n.channel < 0 || n.channel >= kMarkerCount) return 1;
        const MarkerRow& m = kMarkers[n.channel];
        if (message == PTN_MARKERPOS2) {
            if (!m.gainSecond) return 1;
            p->SetBandGainHandle(n.value, m.band);
            RefreshControls(kEqBandControls[m.band].gain);
        } else {
            if (m.gainPosition)
                p->SetBandGainHandle(n.value, m.band);
            else
                p->SetBandFrequencyHandle(n.value, m.band);
            RefreshControls(m.refreshId);
        }
        return 1;
    }
    const INT_PTR result = BoundPage::OnReceiveMessage(window, message, wParam, lParam);
    eq_page::RefreshUnboundClick(*this, bindingTable(), message, wParam, lParam);
    return result;
}
