/*
 * Two small panel controls. The label paints the panel background and its caption. The LED paints
 * a lamp from the LED bitmap strip with its window text centred beside it. Messages read and set
 * its on state and its colour index, and each change goes through setValue.
 */
#include "label_control.h"

#include <new>

#include "meter_logic.h"
#include "resource_ids.h"
#include "shared_gdi.h"
#include "zeph_ctrl_controls.h"

namespace {

class LabelControl : public ControlBase {
public:
    using ControlBase::ControlBase;

    void Paint(HDC dc) override {
        paintPanelBackground(dc);
        paintCaption(dc);
    }
};

class LedControl : public ControlBase {
public:
    using ControlBase::ControlBase;

    void Paint(HDC dc) override {
        paintPanelBackground(dc);
        HBITMAP strip = LibraryBitmap(IDB_LEDS);
        // The AND blit clears the lamp's pixels with the mask cell at x 0. The OR blit then paints
        // the cell that ledCell picks for the colour and state.
        BlitBitmap(dc, 4, 0, 15, 15, strip, 0, 0, SRCAND); // mask
        BlitBitmap(dc, 4, 0, 15, 15, strip, logic::ledCell(m_color, m_on), 0, SRCPAINT);
        paintSideCaption(dc);
    }

    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        switch (message) {
        // Get messages return their value at once. Set messages break to setterDone, and messages
        // not listed here return false.
        case LDM_GETSTATE:
            *result = m_on ? 1 : 0;
            return true;
        case LDM_SETSTATE:
            setValue(m_on, lParam != 0);
            break;
        case LDM_GETCOLOR:
            *result = m_color;
            return true;
        case LDM_SETCOLOR:
            // The strip holds three colours; any other index is refused.
            if (logic::ledColorValid(static_cast<long long>(lParam)))
                setValue(m_color, static_cast<int>(lParam));
            break;
        default:
            return false;
        }
        return setterDone(wParam, result);
    }

private:
    // The window text in the top line, centred in the width right of the lamp.
    void paintSideCaption(HDC dc) {
        wchar_t text[256];
        // Text beyond 255 characters is cut off, and an empty text draws nothing.
        const int length = GetWindowTextW(m_window, text, 256);
        if (length <= 0) return;
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        const SkinColors& colours = SkinColor(m_skin);
        const RECT rc = clientRect();
        // The shadow is drawn 1 pixel right and down, then the caption 1 pixel back. With rc.left
        // 0, the shadow box starts at x 17 and the text at x 16, just right of the lamp.
        RECT line{rc.left + 16 + 1, rc.top + 1, rc.right + 1, rc.top + 1 + tm.tmHeight};
        const int oldMode = SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, colours.shadow);
        DrawTextW(dc, text, length, &line, DT_CENTER | DT_SINGLELINE | DT_NOCLIP);
        OffsetRect(&line, -1, -1);
        // A disabled LED draws its caption in the shadow colour.
        SetTextColor(dc, enabled() ? colours.text : colours.shadow);
        DrawTextW(dc, text, length, &line, DT_CENTER | DT_SINGLELINE | DT_NOCLIP);
        SetBkMode(dc, oldMode);
    }

    bool m_on = false;
    // Only indices that ledColorValid accepts are ever stored here.
    int m_color = 0;
};

} // namespace

ControlBase* CreateLabelControl(HWND window, const ControlClass* controlClass) {
    return new (std::nothrow) LabelControl(window, controlClass);
}

ControlBase* CreateLedControl(HWND window, const ControlClass* controlClass) {
    return new (std::nothrow) LedControl(window, controlClass);
}
