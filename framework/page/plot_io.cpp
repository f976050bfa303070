// The plot's marker and grid setters of control_io.h.
#include "control_io.h"
#include "zeph_ctrl.h"

namespace {

// Puts the index in the low word and the redraw flag in the high word: index 3 with redraw gives
// MAKEWPARAM(3, 1).
WPARAM indexAndRedraw(int index, bool redraw) {
    return MAKEWPARAM(static_cast<WORD>(index), redraw ? 1 : 0);
}

// A null control is skipped, so a page without a plot can call these setters freely.
void send(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    if (control) SendMessageW(control, message, wParam, lParam);
}

} // namespace

void SetPlotMarkerCount(HWND plot, int count) {
    send(plot, PTM_SETMARKERCOUNT, 0, count);
}

// Only the last of the three messages asks for a redraw, so the plot repaints once, after kind and
// both positions are set.
void SetPlotMarker(HWND plot, int index, int kind, float pos, float pos2, bool redraw) {
    send(plot, PTM_SETMARKERKIND, indexAndRedraw(index, false), kind);
    send(plot, PTM_SETMARKERPOS, indexAndRedraw(index, false), ZephFloatToBits(pos));
    send(plot, PTM_SETMARKERPOS2, indexAndRedraw(index, redraw), ZephFloatToBits(pos2));
}

void SetPlotGridCount(HWND plot, bool xAxis, int count, bool redraw) {
    send(plot, xAxis ? PTM_SETXGRIDCOUNT : PTM_SETYGRIDCOUNT, indexAndRedraw(0, redraw), count);
}

void SetPlotGridLine(HWND plot, bool xAxis, int index, float pos, const wchar_t* label, bool redraw) {
    send(plot, xAxis ? PTM_SETXGRIDPOS : PTM_SETYGRIDPOS, indexAndRedraw(index, false), ZephFloatToBits(pos));
    // A null label is sent as an empty string.
    send(plot, xAxis ? PTM_SETXGRIDLABEL : PTM_SETYGRIDLABEL, indexAndRedraw(index, redraw),
         reinterpret_cast<LPARAM>(label ? label : L""));
}
