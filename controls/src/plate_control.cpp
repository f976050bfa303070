/*
 * The value plate as a ControlBase subclass, with geometry and hit zones taken from the plate
 * logic and painting done by DrawValueBox. A press on an arrow starts a logic::SpinRepeat and a
 * 100 ms timer, and each step it yields goes out as PLN_STEP. A press on the box opens an
 * EditOwner edit when the button is released over the box; the result comes back as CTLM_EDITDONE
 * and leaves as PLN_TEXT. m_pressZone is the shared state: the press handlers set it, endPress
 * clears it together with the timer, capture and repeat, and Paint and GetFocusRect read it.
 */
#include "plate_control.h"

#include <new>
#include <string>

#include "control_notify.h"
#include "edit_owner.h"
#include "painters.h"
#include "plate_logic.h"
#include "text_format.h"
#include "zeph_ctrl_controls.h"

namespace {

constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kRepeatMs = 100;

class PlateControl : public ControlBase {
public:
    using ControlBase::ControlBase;

    // The repeat timer is killed in case the control is destroyed mid-press.
    ~PlateControl() override { KillTimer(m_window, kRepeatTimer); }

    void Paint(HDC dc) override {
        paintPanelBackground(dc);
        paintCaption(dc);
        const logic::PlateGeometry g = geometry();
        const RECT box{0, g.top, g.right + 1, g.bottom};
        // While the edit is open the bare format is drawn split at its marker, so the unit shows
        // in the room the edit leaves beside it.
        const std::wstring text = m_edit.open() ? logic::unescapePercent(m_format)
                                                : logic::applyUnitFormat(m_format.c_str(), m_text.c_str());
        // The state numbers follow DrawValueBox: 3 while editing, 1 for the box, 5 and 6 for the
        // up and down arrows.
        int state = 0;
        if (m_edit.open())
            state = 3;
        else if (m_pressZone == logic::kPlateBox)
            state = 1;
        else if (m_pressZone == logic::kPlateUp)
            state = 5;
        else if (m_pressZone == logic::kPlateDown)
            state = 6;
        // A disabled plate draws its box without text.
        const wchar_t* shown = enabled() ? text.c_str() : nullptr;
        DrawValueBox(dc, box, state, shown, nullptr, false, m_spinArrows);
    }

    void GetFocusRect(RECT* rect) override {
        const logic::PlateGeometry g = geometry();
        *rect = RECT{2, g.top + 2, g.right - 2, g.bottom - 2};
        // A pressed box moves the focus rectangle one pixel down and right with its sunken text;
        // otherwise it moves one pixel up and left. The arrow column (half the box height) is then
        // cut off.
        const int shift = m_pressZone == logic::kPlateBox ? 1 : -1;
        OffsetRect(rect, shift, shift);
        if (m_spinArrows) rect->right -= (g.bottom - g.top) / 2;
    }

    void OnLButtonDown(UINT keys, int x, int y) override {
        ControlBase::OnLButtonDown(keys, x, y);
        // Presses are ignored while the edit is open.
        if (m_edit.open()) return;
        m_pressZone = zoneAt(x, y);
        if (m_pressZone == logic::kPlateNone) return;
        if (m_pressZone != logic::kPlateBox) {
            // Direction 1 means up and 0 means down.
            m_repeat.press(m_pressZone == logic::kPlateUp ? 1 : 0);
            SetTimer(m_window, kRepeatTimer, kRepeatMs, nullptr);
        }
        // Capture makes sure the release arrives even when the pointer has left the plate.
        SetCapture(m_window);
        InvalidateRect(m_window, nullptr, TRUE);
    }

    void OnMouseMove(UINT, int x, int y) override {
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        // The repeat is told whether the pointer is still over the zone where the press began.
        if (m_repeat.active()) m_repeat.pointerOver(zoneAt(x, y) == m_pressZone);
    }

    void OnLButtonUp(UINT, int x, int y) override {
        // The zone is copied first because endPress clears m_pressZone.
        const int zone = m_pressZone;
        if (zone == logic::kPlateNone) return;
        const bool sameZone = zoneAt(x, y) == zone;
        int direction = 0;
        // Box presses never step; for an arrow, the repeat's release decides whether one step is
        // still due and in which direction.
        const bool step = zone != logic::kPlateBox && m_repeat.release(sameZone, &direction);
        endPress();
        // The edit opens only when the release lands back on the box.
        if (zone == logic::kPlateBox && sameZone) {
            openEdit();
        } else if (step) {
            SendNotification(this, PLN_STEP, static_cast<WPARAM>(direction),
                             reinterpret_cast<LPARAM>(m_window));
        }
    }

    void OnCaptureLost() override {
        // A lost capture ends the press without a step or an edit.
        if (m_pressZone != logic::kPlateNone) endPress();
    }

    bool OnKeyDown(UINT vkey, UINT, UINT) override {
        // Only Space is handled; other keys return false.
        if (vkey != VK_SPACE) return false;
        openEdit();
        return true;
    }

    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        switch (message) {
        case WM_TIMER:
            // Timers other than the repeat timer are left unhandled.
            if (wParam != kRepeatTimer) return false;
            {
                int direction = 0;
                if (m_repeat.tick(&direction))
                    SendNotification(this, PLN_STEP, static_cast<WPARAM>(direction),
                                     reinterpret_cast<LPARAM>(m_window));
            }
            *result = 0;
            return true;
        case CTLM_EDITDONE: {
            std::wstring text;
            // Only when the edit owner accepts the completion is the press cleared and the plate
            // repainted; an empty result sends no PLN_TEXT.
            if (m_edit.Done(wParam, &text)) {
                m_pressZone = logic::kPlateNone;
                InvalidateRect(m_window, nullptr, TRUE);
                if (!text.empty())
                    SendNotification(this, PLN_TEXT, reinterpret_cast<WPARAM>(text.c_str()),
                                     reinterpret_cast<LPARAM>(m_window));
            }
            *result = 0;
            return true;
        }
        case PLM_GETTEXT:
            *result = copyTextOut(m_text, wParam, lParam);
            return true;
        case PLM_GETTEXTLENGTH:
            *result = static_cast<LRESULT>(m_text.size());
            return true;
        case PLM_GETFORMAT:
            *result = copyTextOut(m_format, wParam, lParam);
            return true;
        case PLM_GETFORMATLENGTH:
            *result = static_cast<LRESULT>(m_format.size());
            return true;
        case PLM_SETTEXT:
            setValue(m_text, textFromParam(lParam));
            break;
        case PLM_SETFORMAT:
            // A null lParam resets the format to a bare "%s".
            setValue(m_format, lParam ? textFromParam(lParam) : std::wstring(L"%s"));
            break;
        default:
            return false;
        }
        return setterDone(wParam, result);
    }

private:
    logic::PlateGeometry geometry() const {
        const RECT rc = clientRect();
        // The layout depends on whether the window has caption text and on the spin arrows.
        return logic::plateGeometry(rc.right, rc.bottom, GetWindowTextLengthW(m_window) > 0, m_spinArrows);
    }

    int zoneAt(int x, int y) const {
        // A disabled plate has no zones, so presses do nothing and moves never report the pointer
        // as over the pressed zone.
        return enabled() ? logic::plateHitZone(geometry(), x, y) : logic::kPlateNone;
    }

    void endPress() {
        KillTimer(m_window, kRepeatTimer);
        m_pressZone = logic::kPlateNone;
        int ignored;
        // Releasing with false clears any repeat state without producing a step.
        m_repeat.release(false, &ignored);
        if (GetCapture() == m_window) ReleaseCapture();
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        InvalidateRect(m_window, nullptr, TRUE);
    }

    void openEdit() {
        const logic::PlateGeometry g = geometry();
        const FormatPartWidths widths = MeasureFormatParts(m_window, m_format.c_str());
        // The edit rectangle leaves room for the format's prefix and suffix widths, matching the
        // split text Paint draws while the edit is open.
        const logic::EditRect r = logic::plateEditRect(g, widths.hasPrefix, widths.prefix, widths.suffix);
        m_edit.Open(m_window, RECT{r.left, r.top, r.right, r.bottom}, m_text, false);
        InvalidateRect(m_window, nullptr, TRUE);
    }

    std::wstring m_text;
    std::wstring m_format = L"%s";
    bool m_spinArrows = true;
    int m_pressZone = logic::kPlateNone;
    logic::SpinRepeat m_repeat;
    EditOwner m_edit{InPlaceEdit::Variant::Plate};
};

} // namespace

ControlBase* CreatePlateControl(HWND window, const ControlClass* controlClass) {
    return new (std::nothrow) PlateControl(window, controlClass);
}
