// Graph plot ("zephctrl_GRAPHPLOT"): a plot with up to two curves whose points a callback of the
// plug-in computes (the compressor's transfer curve); base of the frequency-response plot.
#pragma once

#include <vector>

#include "plot_control.h"
#include "zeph_ctrl_controls.h"

class GraphPlotControl : public PlotControl {
public:
    GraphPlotControl(HWND window, const ControlClass* controlClass, int labelSide = logic::kLabelsLeft);

    void OnSize(UINT type, int cx, int cy) override; // new, empty curves for the new width
    void DrawCurves(HDC dc) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // Computes curve 0 or 1 into its column array (one y per column 0 .. plot width) and tells
    // whether it can be drawn. Called by GPM_UPDATE on the UI thread; may call out to the plug-in.
    virtual bool ComputeCurve(int curve);

protected:
    // One y per plot column, or none while the width is negative.
    std::vector<int> m_curveY[2];
    bool m_stale[2] = {false, false};

private:
    void resizeCurves();

    bool m_drawable[2] = {false, false};
    GraphPlotCallback m_callback = nullptr;
    LPARAM m_userData = 0;
};

ControlBase* CreateGraphPlotControl(HWND window, const ControlClass* controlClass);
ControlBase* CreateFreqPlotControl(HWND window, const ControlClass* controlClass);
