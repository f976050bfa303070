/*
 * The compressor editor's second page: a graph plot of the whole plug-in's transfer curve with
 * four draggable markers, beside the bound Softness, Attack and Release faders. CreateControls
 * gives the plot its draw callback, the params pointer, the grid lines and the marker kinds once.
 * RefreshControls reads each handle's position through kHandles and moves the markers whenever a
 * parameter that shapes the curve changes. A dragged marker comes back as PTN_MARKERPOS, and its
 * index picks the kHandles entry that sets the parameter. kMarkerKinds, kHandles and
 * CompressorMarker therefore share one order.
 */
#include "compressor_page.h"

#include "descriptor.h"
#include "plot_handle.h"

namespace {

// The float goes in LPARAM as its bit pattern; a control that does not exist is skipped.
void sendFloat(HWND control, UINT message, WPARAM wParam, float value) {
    if (control) SendMessageW(control, message, wParam, ZephFloatToBits(value));
}

// Grid positions and labels: y 0 = -100 dB, 1 = 0 dB; x 0 = -80 dB, 1 = 0 dB.
const float kYGrid[] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
const wchar_t* const kYLabels[] = {L" -80dB ", L" -60dB ", L" -40dB ", L" -20dB ", L" -0dB "};
const float kXGrid[] = {0.0f, 0.25f, 0.5f, 0.75f};
const wchar_t* const kXLabels[] = {L" -80dB ", L" -60dB ", L" -40dB ", L" -20dB "};
// Indexed by CompressorMarker: the threshold is a vertical line from the bottom, gain and ratio
// are horizontal lines, and volume is a left-edge marker.
const int kMarkerKinds[kMarkerCount] = {PMK_VLINE_BOTTOM, PMK_HLINE_LEFT, PMK_HLINE_RIGHT, PMK_LEFT};

// The markers' handles, in marker order.
using P = ICompressorParams;
// Indexed by marker, both for showing positions and for turning a drag's channel back into a
// parameter change.
constexpr PlotHandle<P> kHandles[kMarkerCount] = {
    {&P::GetThresholdHandle, &P::SetThresholdHandle, kIdcThreshold},
    {&P::GetGainHandle, &P::SetGainHandle, kIdcGain},
    {&P::GetRatioHandle, &P::SetRatioHandle, kIdcRatio},
    {&P::GetVolumeHandle, &P::SetVolumeHandle, kIdcVolume},
};

} // namespace

CompressorPage2::CompressorPage2(IUnknown* outer)
    : BoundPage(kCompressorPage2Bindings, kZephCompressor, kCompressorPage2Layout, outer) {}

int CompressorPage2::CreateControls() {
    EffectPage2::CreateControls();
    if (HWND plot = control(kIdcPlot)) {
        SendMessageW(plot, GPM_SETCALLBACK, 0, reinterpret_cast<LPARAM>(&DrawTransferCurve));
        // The pointer is taken once, at creation; a null one makes DrawTransferCurve draw nothing.
        SendMessageW(plot, GPM_SETUSERDATA, 0, reinterpret_cast<LPARAM>(params<ICompressorParams>()));
        SendMessageW(plot, PTM_SETYGRIDCOUNT, 0, ZEPH_COUNT(kYGrid));
        for (int i = 0; i < ZEPH_COUNT(kYGrid); ++i) {
            sendFloat(plot, PTM_SETYGRIDPOS, MAKEWPARAM(i, 0), kYGrid[i]);
            SendMessageW(plot, PTM_SETYGRIDLABEL, MAKEWPARAM(i, 0), reinterpret_cast<LPARAM>(kYLabels[i]));
        }
        SendMessageW(plot, PTM_SETXGRIDCOUNT, 0, ZEPH_COUNT(kXGrid));
        for (int i = 0; i < ZEPH_COUNT(kXGrid); ++i) {
            sendFloat(plot, PTM_SETXGRIDPOS, MAKEWPARAM(i, 0), kXGrid[i]);
            SendMessageW(plot, PTM_SETXGRIDLABEL, MAKEWPARAM(i, 0), reinterpret_cast<LPARAM>(kXLabels[i]));
        }
        SendMessageW(plot, PTM_SETMARKERCOUNT, 0, kMarkerCount);
        for (int i = 0; i < kMarkerCount; ++i)
            SendMessageW(plot, PTM_SETMARKERKIND, MAKEWPARAM(i, 0), kMarkerKinds[i]);
    }
    compressor_page::CreateSharedControls(*this);
    return 1;
}

int CompressorPage2::RefreshControls(int id) {
    // The faders are refreshed first, so 1 is returned even without params or plot.
    BoundPage::RefreshControls(id);
    ICompressorParams* p = params<ICompressorParams>();
    HWND plot = control(kIdcPlot);
    const int which = id == ID_EDITOR_REFRESH ? 0 : id;
    if (!p || !plot) return 1;
    // Attack and Release leave the curve alone and are skipped; Softness moves no handle but
    // reshapes the curve, so it still redraws.
    if (which == 0 || which == kIdcGain || which == kIdcThreshold || which == kIdcRatio ||
        which == kIdcSoftness || which == kIdcVolume) {
        float pos[kMarkerCount] = {};
        for (int i = 0; i < kMarkerCount; ++i)
            pos[i] = HandlePosition(p, kHandles[i]);
        // The ratio's handle leaves the plot above its top edge.
        SendMessageW(plot, PTM_SETMARKERKIND, MAKEWPARAM(kMarkerRatio, 0),
                     pos[kMarkerRatio] > 1.0f ? PMK_NONE : PMK_HLINE_RIGHT);
        for (int i = 0; i < kMarkerCount; ++i)
            sendFloat(plot, PTM_SETMARKERPOS, MAKEWPARAM(i, 0), pos[i]);
        // Redraws the curve through DrawTransferCurve with the new parameters.
        SendMessageW(plot, GPM_UPDATE, 1, 1);
    }
    return 1;
}

int CompressorPage2::OnMeterTimer() {
    if (ICompressorParams* p = params<ICompressorParams>()) compressor_page::ShowMeters(*this, p);
    return 1;
}

INT_PTR CompressorPage2::OnReceiveMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ICompressorParams* p = params<ICompressorParams>();
    ControlNotification n;
    if (p && DecodeNotification(message, wParam, lParam, &n)) {
        // The plot's notifications name no window. Dragging a handle sends no MIDI.
        if (message == PTN_MARKERPOS) {
            // A channel outside the marker range is consumed without any change.
            if (n.channel >= 0 && n.channel < kMarkerCount)
                MoveHandle(*this, p, kHandles[n.channel], n.value);
            return 1;
        }
        // Any click is taken by HandleReset, so only other messages fall through to the bound
        // page.
        if (message == BTN_CLICKED && compressor_page::HandleReset(p, n)) return 1;
    }
    return BoundPage::OnReceiveMessage(window, message, wParam, lParam);
}
