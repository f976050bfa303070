#include "graph_plot_control.h"

#include <new>

#include "freq_response.h"
#include "shared_gdi.h"

namespace {

// Coordinates handed to GDI stay well inside what it draws reliably.
int drawable(int y) {
    constexpr int kLimit = 1 << 20;
    return y > kLimit ? kLimit : y < -kLimit ? -kLimit : y;
}

} // namespace

GraphPlotControl::GraphPlotControl(HWND window, const ControlClass* controlClass, int labelSide)
    : PlotControl(window, controlClass, labelSide) {
    resizeCurves();
}

void GraphPlotControl::resizeCurves() {
    const int width = m_plot.width();
    for (int c = 0; c < 2; ++c) {
        if (width >= 0)
            m_curveY[c].assign(static_cast<size_t>(width) + 1, 0);
        else
            m_curveY[c].clear();
        m_drawable[c] = false; // drawn again only once computed for this width
    }
}

void GraphPlotControl::OnSize(UINT type, int cx, int cy) {
    PlotControl::OnSize(type, cx, cy);
    resizeCurves();
}

bool GraphPlotControl::ComputeCurve(int curve) {
    if (!m_callback || m_curveY[curve].empty()) return false;
    const RECT plot{m_plot.left, m_plot.top, m_plot.right, m_plot.bottom};
    m_callback(m_userData, curve, &plot, m_curveY[curve].data());
    return true;
}

void GraphPlotControl::DrawCurves(HDC dc) {
    auto draw = [&](int c, HPEN pen) {
        if (!m_drawable[c] || m_curveY[c].empty()) return;
        SelectObject(dc, pen);
        bool down = false; // a column without a point breaks the line
        for (size_t i = 0; i < m_curveY[c].size(); ++i) {
            const int y = m_curveY[c][i];
            if (y == logic::kNoPoint) {
                down = false;
                continue;
            }
            const int x = m_plot.left + static_cast<int>(i);
            if (!down) {
                MoveToEx(dc, x, drawable(y), nullptr);
                down = true;
            } else {
                LineTo(dc, x, drawable(y));
            }
        }
    };
    HGDIOBJ old = SelectObject(dc, g_gdi.pens[kPenGrey]);
    if (m_curveMode == 1) draw(1, g_gdi.pens[kPenGrey]);
    draw(0, g_gdi.pens[m_curveMode == 2 ? kPenGrey : kPenRed2]);
    if (m_curveMode == 2) draw(1, g_gdi.pens[kPenRed2]);
    SelectObject(dc, old);
}

bool GraphPlotControl::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    *result = 0;
    switch (message) {
    case GPM_UPDATE: {
        const bool named[2] = {wParam != 0, lParam != 0};
        for (int c = 0; c < 2; ++c)
            if (named[c] || m_stale[c]) m_drawable[c] = ComputeCurve(c);
        m_stale[0] = m_stale[1] = false;
        InvalidateRect(m_window, nullptr, TRUE);
        return true;
    }
    case GPM_SETCALLBACK:
        // A code address the control will call: taken only from its own thread. The class is
        // registered for every process, so a message sent from another thread or process
        // (InSendMessage) could otherwise make the host call any address.
        if (!InSendMessage()) m_callback = reinterpret_cast<GraphPlotCallback>(lParam);
        return true;
    case GPM_GETCALLBACK:
        *result = reinterpret_cast<LRESULT>(m_callback);
        return true;
    case GPM_SETUSERDATA:
        m_userData = lParam;
        return true;
    case GPM_GETUSERDATA:
        *result = m_userData;
        return true;
    default:
        return PlotControl::OnMessage(message, wParam, lParam, result);
    }
}

ControlBase* CreateGraphPlotControl(HWND window, const ControlClass* controlClass) {
    return new (std::nothrow) GraphPlotControl(window, controlClass);
}
