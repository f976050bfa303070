// Plot ("zephctrl_PLOT"): a framed XY area with dotted grid lines and their labels, drawn with a
// drop shadow, and draggable markers whose positions (fractions of the plot rectangle) go to the
// parent. Base of the graph plot and the frequency-response plot, which add curves.
#pragma once

#include <string>
#include <vector>

#include "control_base.h"
#include "plot_logic.h"

class PlotControl : public ControlBase {
public:
    PlotControl(HWND window, const ControlClass* controlClass, int labelSide = logic::kLabelsLeft);

    void Paint(HDC dc) override;
    void OnSize(UINT type, int cx, int cy) override; // layout only, no repaint
    void OnLButtonDown(UINT keys, int x, int y) override;
    void OnLButtonUp(UINT keys, int x, int y) override;
    void OnLButtonDblClk(UINT keys, int x, int y) override;
    void OnMouseMove(UINT keys, int x, int y) override;
    void OnCaptureLost() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // Painting hooks, called by Paint in each of its three passes (shadow, grey, white) with the
    // pass's pen and text colour selected, and once for the curves. UI thread, inside Paint.
    virtual void DrawXGrid(HDC dc, const RECT& rect); // vertical lines and their labels
    virtual void DrawYGrid(HDC dc, const RECT& rect); // horizontal lines and their labels
    virtual void DrawCurves(HDC dc);                  // nothing in the plot itself

protected:
    // Recomputes the plot rectangle from the client size and the label side.
    void layout();
    // A horizontal-grid label at line y, on the sides the label side names.
    void drawYLabel(HDC dc, const RECT& rect, int y, const std::wstring& label);

    logic::PlotRect m_plot;
    int m_labelSide;
    int m_labelOffset = 0;
    int m_curveMode = 0;

private:
    struct GridLine {
        float pos = 0.0f;
        std::wstring label;
    };
    // The position notifications of a drag of `marker` (grabbed as `kind`) for the pointer at
    // (x, y); false when a handler destroyed the plot.
    bool sendDrag(int marker, int kind, int x, int y);

    std::vector<logic::PlotMarker> m_markers;
    std::vector<GridLine> m_xGrid, m_yGrid;
    int m_dragMarker = -1;
    int m_dragKind = 0;
};

ControlBase* CreatePlotControl(HWND window, const ControlClass* controlClass);
