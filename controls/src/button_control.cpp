/*
 * Two control classes share one press tracker, PressedControl. A left press on a button's face or
 * on a row calls startPress, which captures the mouse; moves redraw the target when the pointer
 * leaves or re-enters it; a release over the same target calls released(), which sends BTN_CLICKED
 * or BRN_SELECT to the parent. Nothing here changes the button's state or the row's selection
 * after a click or a key. The parent sets them back through BTM_SETSTATE and BRM_SETSELECTION,
 * which go through setValue and setterDone like every other setter.
 */
#include "button_control.h"

#include <new>
#include <string>
#include <vector>

#include "button_logic.h"
#include "control_notify.h"
#include "painters.h"
#include "zeph_ctrl_controls.h"

namespace {

// A caption exists when the window text is non-empty, and buttonFaceTop then moves the face below
// it.
bool hasWindowText(HWND window) {
    return GetWindowTextLengthW(window) > 0;
}

// Half-open test: a rect from 0 to 10 holds x = 9 but not x = 10, so adjacent rows never both
// claim an edge pixel.
bool inside(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// A text that may be unset (drawn as nothing).
struct OptionalText {
    std::wstring text;
    bool set = false;
    // Unset gives null rather than "", so DrawButtonFace can tell "no text" from an empty text.
    const wchar_t* c_str() const { return set ? text.c_str() : nullptr; }
    // Reports a change only when set-ness or content differs: null over unset gives false, while
    // "" over unset gives true although the text is the same.
    bool assign(LPARAM param) {
        const wchar_t* p = reinterpret_cast<const wchar_t*>(param);
        const bool changed = set != (p != nullptr) || (p && text != p);
        set = p != nullptr;
        text = p ? p : L"";
        return changed;
    }
};

// A control pressed by the left button: a press on a target (startPress) captures the mouse and
// draws the target pressed while the mouse is over it; a release over it is a click (released).
// A lost capture ends the press without a click.
class PressedControl : public ControlBase {
public:
    using ControlBase::ControlBase;

    // Repaints only when the pointer crosses the target's edge, not on every move inside or
    // outside it.
    void OnMouseMove(UINT, int x, int y) override {
        if (!m_tracking) return;
        const bool pressed = onTarget(x, y);
        if (pressed == m_pressed) return;
        m_pressed = pressed;
        InvalidateRect(m_window, nullptr, TRUE);
    }

    // Both flags are cleared before ReleaseCapture, so the WM_CAPTURECHANGED it triggers finds
    // OnCaptureLost with nothing to do. released() comes last because the parent's handler may
    // destroy the control.
    void OnLButtonUp(UINT, int x, int y) override {
        if (!m_tracking) return;
        m_tracking = false;
        const bool click = onTarget(x, y);
        m_pressed = false;
        ReleaseCapture();
        InvalidateRect(m_window, nullptr, TRUE);
        if (click) released();
    }

    // Clears the press without calling released(), so a capture taken away never counts as a
    // click.
    void OnCaptureLost() override {
        if (!m_tracking && !m_pressed) return;
        m_tracking = m_pressed = false;
        InvalidateRect(m_window, nullptr, TRUE);
    }

protected:
    // Whether (x, y) lies on the pressed target.
    virtual bool onTarget(int x, int y) const = 0;
    // The click: the button was released over the target it was pressed on.
    virtual void released() = 0;

    // The press starts on the target, so the target is drawn pressed at once.
    void startPress() {
        m_tracking = m_pressed = true;
        SetCapture(m_window);
        InvalidateRect(m_window, nullptr, TRUE);
    }

    // Protected so that the derived Paint methods can draw the pressed face.
    bool m_pressed = false;

private:
    // True from startPress until the release or the loss of capture; m_pressed may be false
    // meanwhile, while the pointer is off the target.
    bool m_tracking = false;
};

class ButtonControl : public PressedControl {
public:
    using PressedControl::PressedControl;

    // The text is picked by m_state, and state 1 also draws the face as down.
    void Paint(HDC dc) override {
        paintPanelBackground(dc);
        paintCaption(dc);
        DrawButtonFace(dc, face(), m_skin, m_texts[m_state].c_str(), m_state == 1, m_pressed, enabled());
    }

    // The focus rect is inset 2 pixels at the top-left and 3 at the bottom-right. It moves one
    // pixel right and down whenever the face is drawn down.
    void GetFocusRect(RECT* rect) override {
        const RECT f = face();
        *rect = RECT{f.left + 2, f.top + 2, f.right - 3, f.bottom - 3};
        if (m_state == 1 || m_pressed) OffsetRect(rect, 1, 1);
    }

    // The base call takes the focus first; a press on the caption takes the focus but starts no
    // press.
    void OnLButtonDown(UINT keys, int x, int y) override {
        ControlBase::OnLButtonDown(keys, x, y);
        if (inside(face(), x, y)) startPress();
    }

    // Space sends the click at once, with no pressed drawing; any other key returns false and goes
    // on to the parent.
    bool OnKeyDown(UINT vkey, UINT, UINT) override {
        if (vkey != VK_SPACE) return false;
        SendNotification(this, BTN_CLICKED, 0, reinterpret_cast<LPARAM>(m_window));
        return true;
    }

    // The low word of wParam picks the text, so getters for index 0 or 1 also read the buffer
    // length from the high word. Getters return directly; setters fall through to setterDone,
    // which applies the redraw flag.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        const int index = LOWORD(wParam);
        switch (message) {
        case BTM_GETSTATE:
            *result = m_state;
            return true;
        case BTM_SETSTATE:
            // setValue marks the button dirty only when the converted state differs from the
            // current one.
            setValue(m_state, logic::buttonState(static_cast<long long>(lParam)));
            break;
        case BTM_GETTEXT:
            *result = index <= 1 ? copyTextOut(m_texts[index].text, wParam, lParam) : 0;
            return true;
        case BTM_GETTEXTLENGTH:
            *result = index <= 1 ? static_cast<LRESULT>(m_texts[index].text.size()) : 0;
            return true;
        case BTM_SETTEXT:
            // An index above 1 is ignored, and an unchanged text leaves the button clean.
            if (index <= 1 && m_texts[index].assign(lParam)) markDirty();
            break;
        default:
            return false;
        }
        return setterDone(wParam, result);
    }

private:
    // The face is the client area from buttonFaceTop down, so it shrinks when a caption appears.
    RECT face() const {
        RECT rc = clientRect();
        rc.top = logic::buttonFaceTop(hasWindowText(m_window));
        return rc;
    }
    bool onTarget(int x, int y) const override { return inside(face(), x, y); }
    void released() override { SendNotification(this, BTN_CLICKED, 0, reinterpret_cast<LPARAM>(m_window)); }

    int m_state = 0;
    OptionalText m_texts[2];
};

// A column of 24-pixel buttons below an optional caption; each row is a PressedControl target
// identified by its index.
class ButtonRowControl : public PressedControl {
public:
    using PressedControl::PressedControl;

    // Passing true keeps the caption in the text colour when disabled. Row i spans faceTop+24i to
    // faceTop+24i+24; with faceTop 20, row 2 runs from 68 to 92.
    void Paint(HDC dc) override {
        paintPanelBackground(dc);
        paintCaption(dc, true);
        const int top = faceTop();
        const RECT rc = clientRect();
        for (int i = 0; i < static_cast<int>(m_texts.size()); ++i) {
            const RECT row{rc.left, top + 24 * i, rc.right, top + 24 * i + 24};
            if (row.top >= rc.bottom) break; // the rest lies outside the window
            DrawButtonFace(dc, row, m_skin, m_texts[i].c_str(), i == m_selection,
                           m_pressed && i == m_pressedRow, enabled());
        }
    }

    // Boxes the selected row, inset 3 pixels on the left and top, 2 on the right, and 2 above the
    // row's bottom.
    void GetFocusRect(RECT* rect) override {
        const RECT rc = clientRect();
        const int top = faceTop() + 24 * m_selection;
        *rect = RECT{rc.left + 3, top + 3, rc.right - 2, top + 22};
    }

    // The pressed row is kept so that onTarget can compare later pointer rows against it.
    void OnLButtonDown(UINT keys, int x, int y) override {
        ControlBase::OnLButtonDown(keys, x, y);
        const int row = rowAt(x, y);
        if (row < 0) return; // the caption, or the empty area below the last row
        m_pressedRow = row;
        startPress();
    }

    // Up and Down are consumed even at either end of the column, where buttonRowKeyTarget gives no
    // target. So arrows never reach the parent, and the selection itself waits for
    // BRM_SETSELECTION.
    bool OnKeyDown(UINT vkey, UINT, UINT) override {
        if (vkey != VK_UP && vkey != VK_DOWN) return false;
        const int target = logic::buttonRowKeyTarget(m_selection, count(), vkey == VK_UP ? -1 : +1);
        if (target >= 0)
            SendNotification(this, BRN_SELECT, static_cast<WPARAM>(target),
                             reinterpret_cast<LPARAM>(m_window));
        return true;
    }

    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        // The low word is never negative, so comparing it with count() alone decides the range.
        const int row = LOWORD(wParam);
        const bool inRange = row < count();
        switch (message) {
        case BRM_GETCOUNT:
            *result = count();
            return true;
        case BRM_SETCOUNT:
            // Replaces every text with an unset one, even when the count stays the same, and
            // always marks dirty.
            m_texts.assign(logic::buttonRowCount(static_cast<long long>(lParam)), OptionalText{});
            markDirty();
            break;
        case BRM_GETTEXT:
            *result = inRange ? copyTextOut(m_texts[row].text, wParam, lParam) : 0;
            return true;
        case BRM_GETTEXTLENGTH:
            *result = inRange ? static_cast<LRESULT>(m_texts[row].text.size()) : 0;
            return true;
        case BRM_SETTEXT:
            if (inRange && m_texts[row].assign(lParam)) markDirty();
            break;
        case BRM_GETSELECTION:
            *result = m_selection;
            return true;
        case BRM_SETSELECTION:
            // The value is not range-checked; a selection matching no row draws no row selected.
            setValue(m_selection, static_cast<int>(lParam));
            break;
        default:
            return false;
        }
        return setterDone(wParam, result);
    }

private:
    int count() const { return static_cast<int>(m_texts.size()); }
    int faceTop() const { return logic::buttonFaceTop(hasWindowText(m_window)); }
    // Points left of, right of, or below the client area give -1 here; the rest go to buttonRowAt.
    int rowAt(int x, int y) const {
        const RECT rc = clientRect();
        if (x < rc.left || x >= rc.right || y >= rc.bottom) return -1;
        return logic::buttonRowAt(faceTop(), count(), y);
    }
    // A release counts only over the very row that was pressed, not over any row.
    bool onTarget(int x, int y) const override { return rowAt(x, y) == m_pressedRow; }
    void released() override {
        SendNotification(this, BRN_SELECT, static_cast<WPARAM>(m_pressedRow),
                         reinterpret_cast<LPARAM>(m_window));
    }

    std::vector<OptionalText> m_texts;
    int m_selection = 0;
    // -1 until the first press on a row.
    int m_pressedRow = -1;
};

} // namespace

// With nothrow new a failed allocation returns null, and ControlWndProc then falls back to a plain
// ControlBase.
ControlBase* CreateButtonControl(HWND window, const ControlClass* controlClass) {
    return new (std::nothrow) ButtonControl(window, controlClass);
}

ControlBase* CreateButtonRowControl(HWND window, const ControlClass* controlClass) {
    return new (std::nothrow) ButtonRowControl(window, controlClass);
}
