// Frequency-response plot ("zephctrl_FREQPLOT"): the magnitude of a cascade of second-order
// sections on a log axis from 20 Hz to 20 kHz and a dB axis, with its own fixed grids. The
// sections stay the plug-in's; the plot keeps pointers to them and reads them at each update.
#include <new>
#include <vector>

#include "control_notify.h"
#include "freq_response.h"
#include "graph_plot_control.h"

namespace {

// Section pointers a curve keeps at most.
constexpr int kMaxCapacity = 256;

class FreqPlotControl : public GraphPlotControl {
public:
    FreqPlotControl(HWND window, const ControlClass* controlClass)
        : GraphPlotControl(window, controlClass, logic::kLabelsBoth) {}

    bool ComputeCurve(int curve) override {
        if (m_curveY[curve].empty() || m_sectionCount[curve] < 1) return false;
        logic::FreqCurveParams params;
        params.sampleRateHz = m_sampleRate;
        params.topDb = m_topDb;
        params.rangeDb = m_rangeDb;
        params.offset = m_offset[curve];
        return logic::computeFreqCurve(m_plot, m_sections[curve].data(), m_sectionCount[curve], params,
                                       &m_curveY[curve]);
    }

    void DrawXGrid(HDC dc, const RECT& rect) override {
        logic::PlotRect r;
        r.left = rect.left, r.top = rect.top, r.right = rect.right, r.bottom = rect.bottom;
        for (const logic::FreqGridLine& line : logic::freqGridLines(r)) {
            MoveToEx(dc, line.x, rect.top, nullptr);
            LineTo(dc, line.x, rect.bottom);
            wchar_t label[8];
            int n = 0;
            for (const char* p = line.label; *p && n < 7; ++p)
                label[n++] = static_cast<wchar_t>(*p);
            RECT box{line.x - 100, rect.bottom, line.x + 100, rect.bottom + 1};
            DrawTextW(dc, label, n, &box, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOCLIP);
        }
    }

    void DrawYGrid(HDC dc, const RECT& rect) override {
        logic::PlotRect r;
        r.left = rect.left, r.top = rect.top, r.right = rect.right, r.bottom = rect.bottom;
        for (const logic::DbGridLine& line : logic::dbGridLines(r, m_topDb, m_rangeDb)) {
            MoveToEx(dc, rect.left, line.y, nullptr);
            LineTo(dc, rect.right, line.y);
            drawYLabel(dc, rect, line.y, std::wstring(line.label.begin(), line.label.end()));
        }
    }

    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        const int curve = LOWORD(wParam);
        const bool validCurve = curve <= 1;
        float f = 0.0f;
        const bool finite = FiniteFloatParam(lParam, &f);
        *result = 0;
        switch (message) {
        case FPM_GETCAPACITY:
            *result = m_capacity;
            return true;
        case FPM_SETCAPACITY: {
            const long long requested = static_cast<long long>(lParam);
            m_capacity = requested < 0              ? 0
                         : requested > kMaxCapacity ? kMaxCapacity
                                                    : static_cast<int>(requested);
            for (int c = 0; c < 2; ++c) {
                m_sections[c].assign(m_capacity, nullptr);
                // A count above the new capacity would read past the pointers.
                if (m_sectionCount[c] > m_capacity) m_sectionCount[c] = m_capacity;
            }
            return true;
        }
        case FPM_GETSECTION: {
            const int section = LOWORD(wParam), c = HIWORD(wParam);
            *result = c <= 1 && section < m_capacity ? reinterpret_cast<LRESULT>(m_sections[c][section]) : 0;
            return true;
        }
        case FPM_SETSECTION: {
            // A data address the control will read: taken only from its own thread. The class is
            // registered for every process, so a message sent from another thread or process
            // (InSendMessage) could otherwise make the host read any address.
            if (InSendMessage()) return true;
            const int section = LOWORD(wParam), c = HIWORD(wParam);
            if (c <= 1 && section < m_capacity)
                m_sections[c][section] = reinterpret_cast<const void*>(lParam);
            return true;
        }
        case FPM_GETOFFSET:
            *result = validCurve ? ZephFloatToBits(m_offset[curve]) : 0;
            return true;
        case FPM_SETOFFSET:
            if (validCurve && finite && f != m_offset[curve]) {
                m_offset[curve] = f;
                m_stale[curve] = true;
            }
            return true;
        case FPM_GETSAMPLERATE:
            *result = ZephFloatToBits(m_sampleRate);
            return true;
        case FPM_SETSAMPLERATE:
            setShared(m_sampleRate, f, finite);
            return true;
        case FPM_GETRANGE:
            *result = ZephFloatToBits(m_rangeDb);
            return true;
        case FPM_SETRANGE:
            setShared(m_rangeDb, f, finite);
            return true;
        case FPM_GETTOP:
            *result = ZephFloatToBits(m_topDb);
            return true;
        case FPM_SETTOP:
            setShared(m_topDb, f, finite);
            return true;
        case FPM_GETSECTIONCOUNT:
            *result = validCurve ? m_sectionCount[curve] : 0;
            return true;
        case FPM_SETSECTIONCOUNT: {
            if (!validCurve) return true;
            const long long requested = static_cast<long long>(lParam);
            const int count = requested < 0            ? 0
                              : requested > m_capacity ? m_capacity
                                                       : static_cast<int>(requested);
            if (count != m_sectionCount[curve]) {
                m_sectionCount[curve] = count;
                m_stale[curve] = true;
            }
            return true;
        }
        default:
            return GraphPlotControl::OnMessage(message, wParam, lParam, result);
        }
    }

private:
    // A setting both curves depend on: on a change both are computed again at the next update.
    void setShared(float& field, float value, bool finite) {
        if (!finite || value == field) return;
        field = value;
        m_stale[0] = m_stale[1] = true;
        markDirty();
    }

    int m_capacity = 0;
    int m_sectionCount[2] = {0, 0};
    std::vector<const void*> m_sections[2];
    float m_offset[2] = {0.0f, 0.0f};
    float m_sampleRate = 44100.0f;
    float m_topDb = 20.0f;
    float m_rangeDb = 80.0f;
};

} // namespace

ControlBase* CreateFreqPlotControl(HWND window, const ControlClass* controlClass) {
    return new (std::nothrow) FreqPlotControl(window, controlClass);
}
