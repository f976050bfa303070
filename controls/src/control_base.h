// The common base of every control object, the window procedure all control classes share, and
// the helpers that fix the message conventions (setters with the redraw flag, text getters, float
// bits, notifications).
//
// Adding a control class: write `<name>_control.h/.cpp` with a class derived from ControlBase and a
// factory `ControlBase* Create<Name>Control(HWND window)`, keep its value logic (value to pixel,
// steps, text) in plain functions beside it, and put the factory into the class's row in
// window_classes.cpp. Until then the row's factory is null and windows of the class get a plain
// ControlBase (paints nothing, takes the focus on a click).
#pragma once

#include <windows.h>
#include <cmath>
#include <string>

#include "zeph_ctrl.h"

struct ControlClass;

class ControlBase {
public:
    ControlBase(HWND window, const ControlClass* controlClass);
    // Called by ControlWndProc on WM_DESTROY, after the window's user data is cleared.
    virtual ~ControlBase();

    // All operations are called by ControlWndProc on the thread that owns the window, never
    // re-entrantly for the same message; they may allocate, and send messages to the parent.

    // Draws the control into `dc` (client coordinates); the control font is selected. Used for
    // WM_PAINT and WM_PRINTCLIENT alike, so it must draw through `dc` only.
    virtual void Paint(HDC dc);
    virtual void GetFocusRect(RECT* rect);
    virtual void OnSize(UINT type, int cx, int cy);
    virtual void OnEnable();
    virtual void OnPaint();
    virtual void OnLButtonDown(UINT keys, int x, int y);
    virtual void OnLButtonUp(UINT keys, int x, int y);
    virtual void OnLButtonDblClk(UINT keys, int x, int y);
    virtual void OnMouseMove(UINT keys, int x, int y);
    // true when the key is consumed; otherwise WM_KEYDOWN goes on to the parent.
    virtual bool OnKeyDown(UINT vkey, UINT keyFlags, UINT repeat);
    virtual void OnSetFocus(HWND otherWindow);
    virtual void OnKillFocus(HWND otherWindow);
    // The mouse capture was taken away (WM_CAPTURECHANGED to another window, WM_CANCELMODE): end
    // any press without its action. Also reached while the control itself calls ReleaseCapture,
    // so clear the press state before releasing, and make this idempotent.
    virtual void OnCaptureLost();
    // The class's own messages (setters, getters, timers, CTLM_EDITDONE); return true with
    // *result set when handled. Runs before the common handling of ControlWndProc.
    virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    HWND window() const { return m_window; }
    int skin() const { return m_skin; }
    void setSkin(int skin) { m_skin = skin; }
    bool dirty() const { return m_dirty; }

    // Renders the whole control into `dc` as a paint would (WM_PRINTCLIENT).
    void PrintClient(HDC dc, LPARAM flags);

protected:
    // Setter conventions: store a changed value and mark dirty; then apply the redraw flag (high
    // word of wParam): with the flag and something dirty, invalidate the window with erase.
    template <class T> void setValue(T& field, const T& value) {
        if (!(field == value)) {
            field = value;
            m_dirty = true;
        }
    }
    void markDirty() { m_dirty = true; }
    void applyRedraw(WPARAM wParam);
    // The end of a setter message: the redraw applied, 0 its result, the message handled.
    bool setterDone(WPARAM wParam, LRESULT* result);

    // Text conventions: a setter copies the text (null clears it); a getter takes the buffer length
    // in the high word of wParam and the buffer in lParam, copies at most that many characters
    // (terminated only when the text is shorter) and returns the full length.
    static std::wstring textFromParam(LPARAM text);
    static LRESULT copyTextOut(const std::wstring& text, WPARAM wParam, LPARAM buffer);

    // Notifications go synchronously to the parent. Floats that are not finite are never sent:
    // these return false and send nothing.
    LRESULT notifyParent(UINT code, WPARAM wParam, LPARAM lParam);
    bool notifyFloatWParam(UINT code, float value, LPARAM lParam); // float in wParam
    bool notifyFloatLParam(UINT code, WPARAM wParam, float value); // float in lParam

    // Common drawing: the panel background aligned with the parent's pattern, and the caption
    // (the window text in the top line). Returns the caption's text height, 0 without text.
    void paintPanelBackground(HDC dc);
    int paintCaption(HDC dc, bool textColourWhenDisabled = false);
    bool enabled() const { return IsWindowEnabled(m_window) != FALSE; }
    bool hasFocus() const { return GetFocus() == m_window; }
    RECT clientRect() const;
    // Paint, then the focus rectangle when the control has the focus.
    void paintWithFocus(HDC dc);

    const ControlClass* m_class;
    HWND m_window;
    int m_skin = 0;
    bool m_dirty = false;
};

// The window procedure of every control class.
LRESULT CALLBACK ControlWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The control object of a window of one of the library's control classes; null for any other
// window (checked by class before the user data is read).
ControlBase* ControlFromWindow(HWND window);

inline bool IsFiniteFloat(float value) {
    return std::isfinite(value);
}
