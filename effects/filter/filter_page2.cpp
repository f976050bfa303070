// Page 2: gain, mix, frequency, Q, mode and poles beside the frequency response and its handles.
#include "descriptor.h"
#include "filter_page.h"
#include "filter_program.h"
#include "plot_handle.h"

namespace {

enum Marker : int {
    kMarkerGain,
    kMarkerDry,
    kMarkerFrequency,
    kMarkerLowerEdge,
    kMarkerUpperEdge,
    kMarkerCount
};

// Marker kinds by mode: gain, dry level, frequency (the resonance or band peak as its second
// position), the band edges.
struct MarkerKinds {
    int count;
    int kind[kMarkerCount];
};
// clang-format off
const MarkerKinds kMarkersByMode[4] = {
    // count, gain,      dry level, frequency,       lower edge,       upper edge
    {3,       {PMK_LEFT,  PMK_RIGHT, PMK_VLINE_FREE, PMK_NONE,         PMK_NONE}},          // LP
    {3,       {PMK_RIGHT, PMK_LEFT,  PMK_VLINE_FREE, PMK_NONE,         PMK_NONE}},          // HP
    {5,       {PMK_NONE,  PMK_RIGHT, PMK_VLINE_FREE, PMK_VLINE_BOTTOM, PMK_VLINE_BOTTOM}},  // BP
    {5,       {PMK_RIGHT, PMK_NONE,  PMK_VLINE_FREE, PMK_VLINE_BOTTOM, PMK_VLINE_BOTTOM}},  // BR
};
// clang-format on

float get(IFilterParams* p, HRESULT (STDMETHODCALLTYPE IFilterParams::*op)(float*)) {
    float v = 0.0f;
    (p->*op)(&v);
    return v;
}

// The handles: the markers' in marker order, and the Q's (the resonance's second position).
using P = IFilterParams;
constexpr PlotHandle<P> kGainHandle = {&P::GetGainHandle, &P::SetGainHandle, kIdcGain};
constexpr PlotHandle<P> kMixHandle = {&P::GetMixHandle, &P::SetMixHandle, kIdcMix};
constexpr PlotHandle<P> kQHandle = {&P::GetQHandle, &P::SetQHandle, kIdcQ};
constexpr PlotHandle<P> kMarkerHandles[kMarkerCount] = {
    kGainHandle,
    kMixHandle,
    {&P::GetFrequencyHandle, &P::SetFrequencyHandle, kIdcFrequency},
    {&P::GetLowerEdgeHandle, &P::SetLowerEdgeHandle, kIdcQ},
    {&P::GetUpperEdgeHandle, &P::SetUpperEdgeHandle, kIdcQ},
};

void sendFloat(HWND control, UINT message, WPARAM wParam, float value) {
    if (control) SendMessageW(control, message, wParam, ZephFloatToBits(value));
}

int currentMode(IFilterParams* p) {
    int mode = 0;
    p->GetMode(&mode);
    return mode >= 0 && mode < 4 ? mode : 0;
}

} // namespace

FilterPage2::FilterPage2(IUnknown* outer)
    : BoundPage(kFilterPage2Bindings, kZephFilter, kFilterPage2Layout, outer) {}

int FilterPage2::CreateControls() {
    EffectPage2::CreateControls();
    filter_page::CreateSharedControls(*this);
    HWND plot = control(kIdcPlot);
    IFilterParams* p = params<IFilterParams>();
    if (!plot) return 1;
    sendFloat(plot, FPM_SETTOP, 0, 20.0f);
    sendFloat(plot, FPM_SETRANGE, 0, 80.0f);
    SendMessageW(plot, FPM_SETCAPACITY, 0, 2);
    SendMessageW(plot, FPM_SETSECTIONCOUNT, 0, 1);
    SendMessageW(plot, FPM_SETSECTIONCOUNT, 1, 1);
    if (p) attachSections(p);
    SendMessageW(plot, PTM_SETCURVEMODE, 0, 0);
    return 1;
}

void FilterPage2::attachSections(IFilterParams* p) {
    for (int i = 0; i < 2; ++i) {
        const BiquadSection* section = nullptr;
        if (SUCCEEDED(p->GetSectionCoefficients(&section, i)))
            SendMessageW(control(kIdcPlot), FPM_SETSECTION, MAKEWPARAM(i, 0),
                         reinterpret_cast<LPARAM>(section));
    }
}

void FilterPage2::showMarkers(IFilterParams* p, int mode, int shownPoles) {
    HWND plot = control(kIdcPlot);
    if (!plot) return;
    const MarkerKinds& m = kMarkersByMode[mode];
    SendMessageW(plot, PTM_SETMARKERCOUNT, 0, m.count);
    float pos[kMarkerCount] = {};
    for (int i = 0; i < kMarkerCount; ++i)
        pos[i] = HandlePosition(p, kMarkerHandles[i]);
    for (int i = 0; i < m.count; ++i) {
        int kind = m.kind[i];
        // A first-order LP or HP has no Q to drag; an edge off the plot is hidden.
        if (i == kMarkerFrequency && shownPoles == 0) kind = PMK_VLINE_BOTTOM;
        if ((i == kMarkerLowerEdge && pos[i] < 0.0f) || (i == kMarkerUpperEdge && pos[i] > 1.0f))
            kind = PMK_NONE;
        SendMessageW(plot, PTM_SETMARKERKIND, MAKEWPARAM(i, 0), kind);
        sendFloat(plot, PTM_SETMARKERPOS, MAKEWPARAM(i, 1), pos[i]);
    }
    // The frequency marker's handle: the resonance peak (LP, HP), the band's peak (BP), the notch
    // floor (BR).
    const float peak = mode == filter::kModeBandpass     ? pos[kMarkerGain]
                       : mode == filter::kModeBandreject ? pos[kMarkerDry]
                                                         : HandlePosition(p, kQHandle);
    sendFloat(plot, PTM_SETMARKERPOS2, MAKEWPARAM(kMarkerFrequency, 1), peak);
}

int FilterPage2::RefreshControls(int id) {
    IFilterParams* p = params<IFilterParams>();
    if (!p || !window()) return 1;
    HWND plot = control(kIdcPlot);
    if (id == ID_EDITOR_REFRESH) {
        WAVEFORMATEX input{};
        // Without a format the plot keeps its rate.
        if (SUCCEEDED(p->GetWaveFormat(&input, 0)) && input.nSamplesPerSec)
            sendFloat(plot, FPM_SETSAMPLERATE, 0, static_cast<float>(input.nSamplesPerSec));
        // The records stay where they are; a page built before it was connected gets them here.
        attachSections(p);
        id = 0;
    }
    BoundPage::RefreshControls(id);
    if (id == 0 || id == kIdcMode) filter_page::ShowFrequencyLimit(*this, p);
    const int shown = filter_page::ShowFilterControls(*this, p);
    showMarkers(p, currentMode(p), shown);
    if (id == 0 || (id >= kIdcGain && id <= kIdcPoles)) {
        int count = 1;
        p->GetSectionCount(&count);
        SendMessageW(plot, FPM_SETSECTIONCOUNT, 0, count);
        // The plot adds the dry path to the filtered magnitude.
        if (id == 0 || id == kIdcGain || id == kIdcMix)
            sendFloat(plot, FPM_SETOFFSET, 0, get(p, &IFilterParams::GetDryGain));
        SendMessageW(plot, GPM_UPDATE, 1, 1);
    }
    return 1;
}

INT_PTR FilterPage2::OnReceiveMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    IFilterParams* p = params<IFilterParams>();
    ControlNotification n;
    // The plot's notifications name no window: they are taken before the bound controls'. Dragging
    // a handle sends no MIDI.
    if (p && (message == PTN_MARKERPOS || message == PTN_MARKERPOS2) &&
        DecodeNotification(message, wParam, lParam, &n)) {
        const PlotHandle<P>* handle = nullptr;
        if (message == PTN_MARKERPOS) {
            if (n.channel >= 0 && n.channel < kMarkerCount) handle = &kMarkerHandles[n.channel];
        } else {
            // The frequency marker's second position: the band's peak (BP), the notch floor (BR),
            // the resonance (LP, HP).
            const int mode = currentMode(p);
            handle = mode == filter::kModeBandpass     ? &kGainHandle
                     : mode == filter::kModeBandreject ? &kMixHandle
                                                       : &kQHandle;
        }
        if (handle) MoveHandle(*this, p, *handle, n.value);
        return 1;
    }
    return BoundPage::OnReceiveMessage(window, message, wParam, lParam);
}
