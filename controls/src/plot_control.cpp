/*
 * A plot area with dotted X and Y grids, axis labels and draggable markers. layout computes m_plot
 * from the client size and a label's text extent, both at construction and on every resize. Paint
 * draws the grids and frame in three layers: a black shadow, a grey layer one pixel in, and a
 * white or grey top layer. It then draws each marker's line and handle. The mouse handlers
 * hit-test the markers, capture the mouse while a marker is dragged and send its positions as
 * float notifications, ending with PTN_MARKERDONE. OnMessage reads and writes grid lines and
 * markers by index.
 */
#include "plot_control.h"

#include <new>

#include "control_notify.h"
#include "resource_ids.h"
#include "shared_gdi.h"
#include "zeph_ctrl_controls.h"

namespace {

RECT moved(const logic::PlotRect& p, int dx, int dy) {
    return RECT{p.left + dx, p.top + dy, p.right + dx, p.bottom + dy};
}

logic::PlotRect plotRectOf(const RECT& r) {
    logic::PlotRect p;
    p.left = r.left, p.top = r.top, p.right = r.right, p.bottom = r.bottom;
    return p;
}

void frame(HDC dc, const logic::PlotRect& p, int dx, int dy, HBRUSH brush) {
    // F: the plot rectangle widened by one pixel to the right and down.
    const RECT f{p.left + dx, p.top + dy, p.right + 1 + dx, p.bottom + 1 + dy};
    FrameRect(dc, &f, brush);
}

} // namespace

PlotControl::PlotControl(HWND window, const ControlClass* controlClass, int labelSide)
    : ControlBase(window, controlClass), m_labelSide(labelSide) {
    layout();
}

void PlotControl::layout() {
    const RECT rc = clientRect();
    SIZE text{0, 0};
    // If GetDC fails, the text extent stays 0 by 0 and the layout leaves no room for labels.
    if (HDC dc = GetDC(m_window)) {
        HGDIOBJ old = SelectObject(dc, g_gdi.controlFont);
        // The extent of this 8-character sample label sets the margin for the labels.
        GetTextExtentPoint32W(dc, L" -80 dB ", 8, &text);
        SelectObject(dc, old);
        ReleaseDC(m_window, dc);
    }
    // plotLayout also sets m_labelOffset, which drawYLabel adds to each label's baseline.
    m_plot = logic::plotLayout(rc.right, rc.bottom, text.cx, text.cy, m_labelSide, &m_labelOffset);
}

void PlotControl::OnSize(UINT, int, int) {
    layout();
}

void PlotControl::Paint(HDC dc) {
    const RECT rc = clientRect();
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    // An 8-pixel shadow band runs along the top and down the left, and the corner square is filled
    // on its own.
    const RECT corner{0, 0, 8, 8}, top{8, 0, rc.right, 8}, left{0, 8, 8, rc.bottom};
    FillRect(dc, &corner, g_gdi.plotShadowBrush[0]);
    FillRect(dc, &top, g_gdi.plotShadowBrush[1]);
    FillRect(dc, &left, g_gdi.plotShadowBrush[2]);

    HGDIOBJ oldPen = SelectObject(dc, g_gdi.pens[kPenBlackDotted]);
    const COLORREF oldColour = SetTextColor(dc, RGB(0, 0, 0));
    // The black shadow layer draws the X grid at (2, 1) and (1, 1), the Y grid at (1, 2) and (1,
    // 1), and the frame at (2, 2).
    DrawXGrid(dc, moved(m_plot, 2, 1));
    DrawYGrid(dc, moved(m_plot, 1, 2));
    DrawXGrid(dc, moved(m_plot, 1, 1));
    DrawYGrid(dc, moved(m_plot, 1, 1));
    frame(dc, m_plot, 2, 2, g_gdi.brushes[kBrushBlack]);

    SelectObject(dc, g_gdi.pens[kPenGreyDotted]);
    SetTextColor(dc, kGrey);
    DrawXGrid(dc, moved(m_plot, 1, 0));
    DrawYGrid(dc, moved(m_plot, 0, 1));
    frame(dc, m_plot, 1, 1, g_gdi.brushes[kBrushGrey]);

    const bool on = enabled();
    // The top layer is white when enabled and grey when disabled, so a disabled plot shows only
    // the grey and black layers.
    SelectObject(dc, g_gdi.pens[on ? kPenWhiteDotted : kPenGreyDotted]);
    SetTextColor(dc, on ? RGB(255, 255, 255) : kGrey);
    DrawXGrid(dc, moved(m_plot, 0, 0));
    DrawYGrid(dc, moved(m_plot, 0, 0));
    frame(dc, m_plot, 0, 0, g_gdi.brushes[on ? kBrushWhite : kBrushGrey]);

    DrawCurves(dc);

    for (const logic::PlotMarker& m : m_markers) {
        int hx, hy;
        // A marker without a handle point is skipped entirely, line included.
        if (!logic::markerHandlePoint(m_plot, m, &hx, &hy)) continue;
        logic::MarkerLine l;
        if (logic::markerLine(m_plot, m, &l)) {
            // Cyan pens when enabled and teal when disabled, each in a dotted form when the marker
            // line asks for it.
            SelectObject(dc, g_gdi.pens[on ? (l.dotted ? kPenCyanDotted : kPenCyan)
                                           : (l.dotted ? kPenTealDotted : kPenTeal)]);
            MoveToEx(dc, l.x0, l.y0, nullptr);
            LineTo(dc, l.x1, l.y1);
        }
        const bool red = logic::markerHandleIsRed(m.kind);
        HBRUSH brush = g_gdi.brushes[red ? (on ? kBrushRed : kBrushDarkRed) : (on ? kBrushCyan : kBrushTeal)];
        for (const logic::Box& b : logic::markerHandleBoxes(m.style, hx, hy)) {
            const RECT r{b.left, b.top, b.right, b.bottom};
            FillRect(dc, &r, brush);
        }
    }
    SelectObject(dc, oldPen);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
}

void PlotControl::DrawXGrid(HDC dc, const RECT& rect) {
    const logic::PlotRect r = plotRectOf(rect);
    for (const GridLine& line : m_xGrid) {
        const int x = logic::gridLineX(r, line.pos);
        MoveToEx(dc, x, rect.top, nullptr);
        LineTo(dc, x, rect.bottom);
        if (line.label.empty()) continue;
        // The label box is 400 wide and one pixel high just below the plot; DT_NOCLIP lets the
        // centred text hang below it.
        RECT box{x - 200, rect.bottom, x + 200, rect.bottom + 1};
        DrawTextW(dc, line.label.c_str(), static_cast<int>(line.label.size()), &box,
                  DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOCLIP);
    }
}

void PlotControl::drawYLabel(HDC dc, const RECT& rect, int y, const std::wstring& label) {
    if (label.empty()) return;
    const UINT oldAlign = GetTextAlign(dc);
    const int n = static_cast<int>(label.size());
    // With kLabelsBoth the label is drawn twice: right-aligned at the left edge and left-aligned
    // at the right edge, both on the baseline y + m_labelOffset.
    if (m_labelSide == logic::kLabelsLeft || m_labelSide == logic::kLabelsBoth) {
        SetTextAlign(dc, TA_RIGHT | TA_BASELINE);
        TextOutW(dc, rect.left, y + m_labelOffset, label.c_str(), n);
    }
    if (m_labelSide == logic::kLabelsRight || m_labelSide == logic::kLabelsBoth) {
        SetTextAlign(dc, TA_LEFT | TA_BASELINE);
        TextOutW(dc, rect.right, y + m_labelOffset, label.c_str(), n);
    }
    SetTextAlign(dc, oldAlign);
}

void PlotControl::DrawYGrid(HDC dc, const RECT& rect) {
    const logic::PlotRect r = plotRectOf(rect);
    for (const GridLine& line : m_yGrid) {
        const int y = logic::gridLineY(r, line.pos);
        MoveToEx(dc, rect.left, y, nullptr);
        LineTo(dc, rect.right, y);
        drawYLabel(dc, rect, y, line.label);
    }
}

void PlotControl::DrawCurves(HDC) {}

// ---- mouse ----------------------------------------------------------------------------------------

void PlotControl::OnLButtonDown(UINT keys, int x, int y) {
    ControlBase::OnLButtonDown(keys, x, y);
    // A disabled plot never starts a drag; -1 means no drag in progress.
    m_dragMarker = enabled() ? logic::plotHitTest(m_plot, m_markers, x, y) : -1;
    if (m_dragMarker < 0) {
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        return;
    }
    SetCursor(LibraryCursor(IDC_ZEPH_POINT));
    // The kind is taken at the press, so the whole drag keeps using it even if the marker is
    // changed by messages meanwhile.
    m_dragKind = m_markers[m_dragMarker].kind;
    SetCapture(m_window);
}

bool PlotControl::sendDrag(int marker, int kind, int x, int y) {
    logic::MarkerDragNote notes[2];
    // Up to two notes come back; a note flagged `second` goes out as PTN_MARKERPOS2.
    const int count = logic::markerDragNotes(m_plot, kind, x, y, notes);
    for (int i = 0; i < count; ++i) {
        // The free horizontal line's x goes only while the marker still is one.
        if (i == 1 && kind == logic::kMarkerHLineFree &&
            !(marker < static_cast<int>(m_markers.size()) &&
              m_markers[marker].kind == logic::kMarkerHLineFree))
            break;
        // The first failed send stops the loop and returns false, and the caller then skips its
        // cursor update or PTN_MARKERDONE.
        if (!SendFloatNotification(this, notes[i].second ? PTN_MARKERPOS2 : PTN_MARKERPOS, notes[i].value,
                                   false, marker))
            return false;
    }
    return true;
}

void PlotControl::OnMouseMove(UINT, int x, int y) {
    if (m_dragMarker < 0) {
        const bool over = enabled() && logic::plotHitTest(m_plot, m_markers, x, y) >= 0;
        SetCursor(over ? LibraryCursor(IDC_ZEPH_POINT) : LoadCursorW(nullptr, IDC_ARROW));
        return;
    }
    // The pointing cursor is set again only when every note was sent.
    if (sendDrag(m_dragMarker, m_dragKind, x, y)) SetCursor(LibraryCursor(IDC_ZEPH_POINT));
}

void PlotControl::OnLButtonUp(UINT, int x, int y) {
    if (m_dragMarker < 0) return;
    const int marker = m_dragMarker;
    m_dragMarker = -1; // before the release, so OnCaptureLost leaves the end to us
    ReleaseCapture();
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    // A failed final send ends the drag without PTN_MARKERDONE.
    if (!sendDrag(marker, m_dragKind, x, y)) return;
    SendNotification(this, PTN_MARKERDONE, static_cast<WPARAM>(marker), 0);
}

void PlotControl::OnCaptureLost() {
    // The capture went elsewhere mid-drag: the drag ends where the last move left it.
    if (m_dragMarker < 0) return;
    const int marker = m_dragMarker;
    m_dragMarker = -1;
    // No final position is sent here, only the done notification.
    SendNotification(this, PTN_MARKERDONE, static_cast<WPARAM>(marker), 0);
}

void PlotControl::OnLButtonDblClk(UINT keys, int x, int y) {
    // Only the base class's press handling runs, so a double click starts no drag.
    ControlBase::OnLButtonDown(keys, x, y);
    float xf, yf;
    // A point outside the plot fractions sends nothing; otherwise the x fraction's bits go in
    // wParam and the y fraction's in lParam.
    if (!logic::plotFractionX(m_plot, x, &xf) || !logic::plotFractionY(m_plot, y, &yf)) return;
    SendNotification(this, PTN_DBLCLK, static_cast<WPARAM>(ZephFloatToBits(xf)), ZephFloatToBits(yf));
}

// ---- messages -------------------------------------------------------------------------------------

bool PlotControl::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Markers and grid lines are addressed by wParam's low word; an index out of range makes
    // getters return 0 and setters do nothing.
    const size_t index = LOWORD(wParam);
    logic::PlotMarker* marker = index < m_markers.size() ? &m_markers[index] : nullptr;
    float f = 0.0f;
    // The float is read once for every message; the position setters ignore values that are not
    // finite.
    const bool finite = FiniteFloatParam(lParam, &f);
    std::vector<GridLine>* grid = nullptr;
    bool xAxis = false;
    if (message >= PTM_GETYGRIDCOUNT && message <= PTM_SETYGRIDLABEL) grid = &m_yGrid;
    // X-grid messages are mapped onto the Y-grid numbers by the distance between the two blocks,
    // so one switch serves both and the X block must keep the Y block's order.
    if (message >= PTM_GETXGRIDCOUNT && message <= PTM_SETXGRIDLABEL) grid = &m_xGrid, xAxis = true;
    GridLine* line = grid && index < grid->size() ? &(*grid)[index] : nullptr;
    const UINT gridMessage = xAxis ? message - (PTM_GETXGRIDCOUNT - PTM_GETYGRIDCOUNT) : message;
    *result = 0;

    if (grid) {
        switch (gridMessage) {
        case PTM_GETYGRIDCOUNT:
            *result = static_cast<LRESULT>(grid->size());
            return true;
        case PTM_SETYGRIDCOUNT:
            // The count comes from plotItemCount, and assign replaces every line with a default
            // one.
            grid->assign(logic::plotItemCount(static_cast<long long>(lParam)), GridLine{});
            markDirty();
            break;
        case PTM_GETYGRIDPOS:
            *result = line ? ZephFloatToBits(line->pos) : 0;
            return true;
        case PTM_SETYGRIDPOS:
            if (line && finite) setValue(line->pos, f);
            break;
        case PTM_GETYGRIDLABEL:
            *result = line ? copyTextOut(line->label, wParam, lParam) : 0;
            return true;
        case PTM_GETYGRIDLABELLENGTH:
            *result = line ? static_cast<LRESULT>(line->label.size()) : 0;
            return true;
        case PTM_SETYGRIDLABEL:
            if (line) setValue(line->label, textFromParam(lParam));
            break;
        default:
            return false;
        }
        // Getters return early; only the setters reach applyRedraw with the caller's wParam.
        applyRedraw(wParam);
        return true;
    }

    switch (message) {
    // WM_USER + 1 is answered exactly like PTM_GETCURVEMODE.
    case WM_USER + 1:
    case PTM_GETCURVEMODE:
        *result = m_curveMode;
        return true;
    case PTM_SETCURVEMODE:
        // Only modes 0 to 2 are accepted; other values leave the mode unchanged.
        if (lParam >= 0 && lParam <= 2) setValue(m_curveMode, static_cast<int>(lParam));
        break;
    case PTM_SETMARKERCOUNT:
        // Every marker is replaced with a default one, sized like the grid counts.
        m_markers.assign(logic::plotItemCount(static_cast<long long>(lParam)), logic::PlotMarker{});
        markDirty();
        break;
    case PTM_GETMARKERKIND:
        *result = marker ? marker->kind : 0;
        return true;
    case PTM_SETMARKERKIND:
        if (marker) setValue(marker->kind, static_cast<int>(lParam));
        break;
    case PTM_GETMARKERSTYLE:
        *result = marker ? marker->style : 0;
        return true;
    case PTM_SETMARKERSTYLE:
        if (marker) setValue(marker->style, static_cast<int>(lParam));
        break;
    case PTM_GETMARKERPOS:
        *result = marker ? ZephFloatToBits(marker->pos) : 0;
        return true;
    case PTM_SETMARKERPOS:
        if (marker && finite) setValue(marker->pos, f);
        break;
    case PTM_GETMARKERPOS2:
        *result = marker ? ZephFloatToBits(marker->pos2) : 0;
        return true;
    case PTM_SETMARKERPOS2:
        if (marker && finite) setValue(marker->pos2, f);
        break;
    default:
        return false;
    }
    applyRedraw(wParam);
    return true;
}

ControlBase* CreatePlotControl(HWND window, const ControlClass* controlClass) {
    return new (std::nothrow) PlotControl(window, controlClass);
}
