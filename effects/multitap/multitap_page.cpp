/*
 * Provides the multi-tap delay's editor page. CreateControls labels the tap rows, the Free/Fit
 * switch, the filter modes and both plots' grids. RefreshControls redraws the bound controls, then
 * the time grid and the markers that depend on the refreshed id. handlePlot turns marker drags
 * into tap time, level and pan settings, removes a tap whose marker is released outside the plot,
 * and adds a tap on a double-click. m_pendingRemoval and the two outside flags carry state from
 * the drag notifications to MarkerDone.
 */
#include "multitap_page.h"

#include <cstdio>

#include "descriptor.h"
#include "feed_filter_controls.h"
#include "output_switch.h"
#include "tempo_grid.h"
#include "zeph_ctrl.h"

namespace {

const wchar_t* const kTapRows[8] = {L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8"};
const float kQuarterLines[5] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
const wchar_t* const kLevelLabels[5] = {L" 0% ", L" 25% ", L" 50% ", L" 75% ", L" 100% "};
// R sits at 0 and L at 1, matching the derive step, where pan 0 sends a tap to the right only. The
// null entries leave the 0.25 and 0.75 lines unlabelled.
const wchar_t* const kPanLabels[5] = {L" R ", nullptr, L" M ", nullptr, L" L "};
const float kSecondLines[5] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
const wchar_t* const kSecondLabels[5] = {L"0.2s", L"0.4s", L"0.6s", L"0.8s", L"1s"};

// Only the fifth line's call passes true, so the plot repaints once after all five lines are set.
void setGrid(HWND plot, bool xAxis, const float* pos, const wchar_t* const* labels) {
    SetPlotGridCount(plot, xAxis, 5, false);
    for (int k = 0; k < 5; ++k)
        SetPlotGridLine(plot, xAxis, k, pos[k], labels[k], k == 4);
}

// The getter is called through a member pointer with the tap index. The result stays 0 if the
// getter writes nothing.
template <class Get> float read(IMultiTapParams* p, Get get, int tap) {
    float v = 0.0f;
    (p->*get)(&v, tap);
    return v;
}

bool isPlotNotification(UINT message) {
    return message == PTN_MARKERPOS || message == PTN_MARKERPOS2 || message == PTN_MARKERDONE ||
           message == PTN_DBLCLK;
}

} // namespace

MultiTapPage::MultiTapPage(IUnknown* outer)
    : BoundPage(kMultiTapPageBindings, kZephMultiTap, kMultiTapPageLayout, outer, 0) {}

int MultiTapPage::CreateControls() {
    if (!EffectPage::CreateControls()) return 0;
    SetRowTexts(control(kIdcTaps), kTapRows, 8);
    SetButtonTexts(control(kIdcFitMode), L"Free", L"Fit");
    setGrid(control(kIdcLevelPlot), false, kQuarterLines, kLevelLabels);
    setGrid(control(kIdcLevelPlot), true, kSecondLines, kSecondLabels);
    setGrid(control(kIdcPanPlot), false, kQuarterLines, kPanLabels);
    setGrid(control(kIdcPanPlot), true, kSecondLines, kSecondLabels);
    CreateOutputSwitch(*this, kIdcOutput);
    SetFilterModeRows(control(kIdcHpMode));
    SetFilterModeRows(control(kIdcLpMode));
    return 1;
}

void MultiTapPage::showTimeGrid(IMultiTapParams* p, int id) {
    BYTE fit = 0;
    p->GetFitMode(&fit);
    const HWND plots[2] = {control(kIdcLevelPlot), control(kIdcPanPlot)};
    if (!fit) {
        if (id == 0 || id == kIdcFitMode)
            for (HWND plot : plots)
                setGrid(plot, true, kSecondLines, kSecondLabels);
        return;
    }
    // These defaults stand if the getters fail.
    int steps = 16;
    float tempo = 120.0f;
    p->GetGridSteps(&steps);
    p->GetTempo(&tempo);
    const float interval = tempo_grid::GridInterval(steps, tempo);
    // Example: an interval of 0.125 gives 8 lines, at 0.125 up to 1.0.
    const int count = static_cast<int>(1.0f / interval);
    for (HWND plot : plots) {
        // With no line at all the count itself redraws, so the old lines go.
        SetPlotGridCount(plot, true, count, count == 0);
        float pos = 0.0f;
        for (int k = 0; k < count; ++k) {
            pos += interval;
            wchar_t label[8] = L"";
            if (k < 9 || k % 2 == 0) swprintf(label, 8, L"%i", k + 1);
            SetPlotGridLine(plot, true, k, pos, label[0] ? label : nullptr, k == count - 1);
        }
    }
}

void MultiTapPage::showMarkers(IMultiTapParams* p) {
    int taps = 0;
    p->GetTaps(&taps);
    // The Taps value is the active count minus one.
    const int count = taps + 1;
    for (int which = 0; which < 2; ++which) {
        HWND plot = control(which == 0 ? kIdcLevelPlot : kIdcPanPlot);
        SetPlotMarkerCount(plot, count);
        for (int i = 0; i < count; ++i) {
            // A marker dragged outside the plot is hidden while its removal is pending. The level
            // plot draws lines from the axis, and the pan plot draws free lines.
            const int kind = i == m_pendingRemoval ? PMK_NONE : which == 0 ? PMK_VLINE_FROM : PMK_VLINE_FREE;
            const float y = which == 0 ? read(p, &IMultiTapParams::GetTapLevel, i)
                                       : read(p, &IMultiTapParams::GetTapPan, i);
            SetPlotMarker(plot, i, kind, read(p, &IMultiTapParams::GetTapTime, i), y, i == count - 1);
        }
    }
}

int MultiTapPage::RefreshControls(int id) {
    IMultiTapParams* p = params<IMultiTapParams>();
    if (!p || !window()) return 0;
    // An editor refresh also enables the output switch and limits the low-pass fader to the
    // input's sample rate. It is then treated as a full refresh (id 0).
    if (id == ID_EDITOR_REFRESH) {
        EnableOutputSwitch(*this, kIdcOutput);
        WAVEFORMATEX input{};
        if (SUCCEEDED(p->GetWaveFormat(&input, 0)) && input.nSamplesPerSec)
            LimitLowpassFader(control(kIdcLowpass), input.nSamplesPerSec);
        id = 0;
    }
    BoundPage::RefreshControls(id);
    if (id == 0 || id == kIdcTempo || id == kIdcFitMode || id == kIdcGrid) showTimeGrid(p, id);
    // A refresh of either plot shows both: a tap's time (MIDI controllers 6 to 13 name the level
    // plot only) moves its marker in both.
    if (id == 0 || id == kIdcTaps || id == kIdcTempo || id == kIdcLevelPlot || id == kIdcPanPlot)
        showMarkers(p);
    if (id == 0 || id == kIdcOutput)
        EnableWindow(control(kIdcPanPlot), bindingTable().outputStereo(*this, p));
    return 1;
}

bool MultiTapPage::handlePlot(IMultiTapParams* p, const ControlNotification& n) {
    // plot is 0 when the notification comes from any other control. The Value2 and DoubleClick
    // cases then change nothing.
    const int plot = n.id == kIdcLevelPlot || n.id == kIdcPanPlot ? n.id : 0;
    switch (n.kind) {
    case NotifyKind::Value: // the marker's x: its tap's time, from either plot
        m_posOutside = outsidePlot(n.value);
        // n.channel is the tap index. Either axis being outside marks that tap for removal, and
        // moving back inside clears the mark.
        m_pendingRemoval = m_posOutside || m_pos2Outside ? n.channel : -1;
        p->SetTapTime(n.value, n.channel);
        showMarkers(p);
        return true;
    case NotifyKind::Value2: // the marker's y: level or pan, by the focused plot
        m_pos2Outside = outsidePlot(n.value);
        m_pendingRemoval = m_posOutside || m_pos2Outside ? n.channel : -1;
        if (plot == kIdcLevelPlot) p->SetTapLevel(n.value, n.channel);
        if (plot == kIdcPanPlot) p->SetTapPan(n.value, n.channel);
        showMarkers(p);
        return true;
    case NotifyKind::MarkerDone: {
        const bool pending = m_pendingRemoval == n.channel;
        int taps = 0;
        p->GetTaps(&taps);
        // The only tap stays (its marker comes back, clamped to the edge).
        const bool removed = pending && taps > 0 && SUCCEEDED(p->RemoveTap(n.channel));
        m_pendingRemoval = -1;
        m_posOutside = m_pos2Outside = false;
        if (pending) {
            showMarkers(p);
            // The full marker redraw has already run, so only the tap-count control is refreshed.
            if (removed) BoundPage::RefreshControls(kIdcTaps);
        }
        return true;
    }
    case NotifyKind::DoubleClick: {
        int taps = 0;
        p->GetTaps(&taps);
        // With taps at 7, all eight taps are active. The notification still counts as handled.
        if (!plot || taps >= 7 || outsidePlot(n.value) || outsidePlot(n.value2)) return true;
        const int tap = taps + 1;
        p->SetTaps(tap);
        p->SetTapTime(n.value, tap);
        // The new tap index is taps + 1. On the level plot, y sets the level and the pan is
        // centred. On the pan plot, the level is full and y sets the pan.
        p->SetTapLevel(plot == kIdcLevelPlot ? n.value2 : 1.0f, tap);
        p->SetTapPan(plot == kIdcLevelPlot ? 0.5f : n.value2, tap);
        BoundPage::RefreshControls(kIdcTaps);
        showMarkers(p);
        return true;
    }
    default:
        return false;
    }
}

INT_PTR MultiTapPage::OnReceiveMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ControlNotification n;
    IMultiTapParams* p = params<IMultiTapParams>();
    if (isPlotNotification(message)) {
        if (p && DecodeNotification(message, wParam, lParam, &n)) handlePlot(p, n);
        // Plot notifications never reach BoundPage, even when p is null or decoding fails.
        return 1;
    }
    const INT_PTR result = BoundPage::OnReceiveMessage(window, message, wParam, lParam);
    // The meter row's buttons (and any other button no row binds) are refreshed after the
    // framework has handled them.
    if (DecodeNotification(message, wParam, lParam, &n) && n.kind == NotifyKind::Click &&
        !bindingTable().row(n.id))
        refresh(n.id);
    return result;
}
