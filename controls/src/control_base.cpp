/*
 * Holds the default behaviour of every control object and the one window procedure all control
 * classes share. WM_CREATE builds the object through the class row's factory, or a plain
 * ControlBase, and keeps it in GWLP_USERDATA. Each later message reaches OnMessage first, then the
 * switch maps standard messages onto the virtual handlers. Both painting paths, WM_PAINT and
 * WM_PRINTCLIENT, select the control font and call paintWithFocus. Setters meanwhile raise
 * m_dirty, which applyRedraw turns into an invalidation.
 */
#include "control_base.h"

#include <windowsx.h>

#include <new>

#include "shared_gdi.h"
#include "window_classes.h"

ControlBase::ControlBase(HWND window, const ControlClass* controlClass)
    : m_class(controlClass), m_window(window) {}

ControlBase::~ControlBase() = default;

// Paints nothing, so windows without a factory stay blank apart from their class background.
void ControlBase::Paint(HDC) {}

// By default the focus rectangle is the whole client area.
void ControlBase::GetFocusRect(RECT* rect) {
    GetClientRect(m_window, rect);
}

// Size and enable changes repaint everything, because the layouts depend on the client size and
// the enabled state.
void ControlBase::OnSize(UINT, int, int) {
    InvalidateRect(m_window, nullptr, TRUE);
}

void ControlBase::OnEnable() {
    InvalidateRect(m_window, nullptr, TRUE);
}

// The dirty flag is cleared when painting starts, so a later setter with the redraw flag
// invalidates only for changes made after this paint. A failed BeginPaint returns without drawing.
void ControlBase::OnPaint() {
    m_dirty = false;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_window, &ps);
    if (!dc) return;
    HGDIOBJ oldFont = SelectObject(dc, g_gdi.controlFont);
    paintWithFocus(dc);
    SelectObject(dc, oldFont);
    EndPaint(m_window, &ps);
}

// Erases with the class background brush only when the caller asks. SaveDC/RestoreDC hand the
// caller's DC back with its font and whatever Paint changed. m_dirty is left as it is.
void ControlBase::PrintClient(HDC dc, LPARAM flags) {
    if (flags & PRF_ERASEBKGND) {
        HBRUSH background = reinterpret_cast<HBRUSH>(GetClassLongPtrW(m_window, GCLP_HBRBACKGROUND));
        if (background) {
            RECT rc = clientRect();
            FillRect(dc, &rc, background);
        }
    }
    const int saved = SaveDC(dc);
    SelectObject(dc, g_gdi.controlFont);
    paintWithFocus(dc);
    RestoreDC(dc, saved);
}

// The focus rectangle is drawn after Paint, over the finished picture, with the text colour set to
// black first.
void ControlBase::paintWithFocus(HDC dc) {
    Paint(dc);
    if (hasFocus()) {
        RECT focus;
        GetFocusRect(&focus);
        SetTextColor(dc, RGB(0, 0, 0));
        DrawFocusRect(dc, &focus);
    }
}

void ControlBase::OnLButtonDown(UINT, int, int) {
    // A null class still takes the focus; only the kClassNoClickFocus flag prevents it.
    if (!(m_class && (m_class->flags & kClassNoClickFocus))) SetFocus(m_window);
}

void ControlBase::OnLButtonUp(UINT, int, int) {}
void ControlBase::OnLButtonDblClk(UINT, int, int) {}
void ControlBase::OnMouseMove(UINT, int, int) {}
bool ControlBase::OnKeyDown(UINT, UINT, UINT) {
    return false;
}
void ControlBase::OnSetFocus(HWND) {
    // Focus changes repaint so that the focus rectangle appears or vanishes.
    InvalidateRect(m_window, nullptr, TRUE);
}
void ControlBase::OnKillFocus(HWND) {
    InvalidateRect(m_window, nullptr, TRUE);
}
void ControlBase::OnCaptureLost() {}
bool ControlBase::OnMessage(UINT, WPARAM, LPARAM, LRESULT*) {
    return false;
}

// Needs both the flag and a change: a setter sending an unchanged value with the high word 1 does
// not invalidate. m_dirty stays set until the next paint.
void ControlBase::applyRedraw(WPARAM wParam) {
    if (HIWORD(wParam) && m_dirty) InvalidateRect(m_window, nullptr, TRUE);
}

bool ControlBase::setterDone(WPARAM wParam, LRESULT* result) {
    applyRedraw(wParam);
    *result = 0;
    return true;
}

// A null pointer and an empty text both become empty, so setters cannot tell them apart.
std::wstring ControlBase::textFromParam(LPARAM text) {
    const wchar_t* p = reinterpret_cast<const wchar_t*>(text);
    return p ? std::wstring(p) : std::wstring();
}

// Example: "abcdef" with capacity 4 copies "abcd" with no terminator and returns 6; with capacity
// 10 it writes the 6 characters and a terminator. A null buffer or zero capacity only returns the
// length.
LRESULT ControlBase::copyTextOut(const std::wstring& text, WPARAM wParam, LPARAM buffer) {
    wchar_t* out = reinterpret_cast<wchar_t*>(buffer);
    const size_t capacity = HIWORD(wParam);
    if (out && capacity) {
        const size_t n = text.size() < capacity ? text.size() : capacity;
        text.copy(out, n);
        if (n < capacity) out[n] = L'\0';
    }
    return static_cast<LRESULT>(text.size());
}

LRESULT ControlBase::notifyParent(UINT code, WPARAM wParam, LPARAM lParam) {
    HWND parent = GetParent(m_window);
    // Returns 0 when the window has no parent.
    return parent ? SendMessageW(parent, code, wParam, lParam) : 0;
}

bool ControlBase::notifyFloatWParam(UINT code, float value, LPARAM lParam) {
    // A non-finite value sends nothing and returns false, so the parent never receives NaN or
    // infinity bits.
    if (!IsFiniteFloat(value)) return false;
    notifyParent(code, static_cast<WPARAM>(ZephFloatToBits(value)), lParam);
    return true;
}

bool ControlBase::notifyFloatLParam(UINT code, WPARAM wParam, float value) {
    if (!IsFiniteFloat(value)) return false;
    notifyParent(code, wParam, ZephFloatToBits(value));
    return true;
}

RECT ControlBase::clientRect() const {
    // Zero-initialised, so a failing GetClientRect yields an empty rect.
    RECT rc{};
    GetClientRect(m_window, &rc);
    return rc;
}

void ControlBase::paintPanelBackground(HDC dc) {
    // Continue the parent's panel pattern: the brush origin is the parent's origin relative to the
    // control, each screen coordinate taken modulo 8.
    POINT self{0, 0}, parent{0, 0};
    // Example: parent at screen x 103 and control at x 110 give (7 - 6 + 16) % 8 = 1. The +16
    // keeps the sum positive when negative screen coordinates give negative remainders.
    ClientToScreen(m_window, &self);
    if (HWND p = GetParent(m_window)) ClientToScreen(p, &parent);
    const int ox = ((parent.x % 8) - (self.x % 8) + 16) % 8;
    const int oy = ((parent.y % 8) - (self.y % 8) + 16) % 8;
    POINT old;
    SetBrushOrgEx(dc, ox, oy, &old);
    RECT rc = clientRect();
    FillRect(dc, &rc, Skin(m_skin).panelBrush);
    // The origin goes back to 0,0, not to the saved one, for whatever is drawn after the
    // background.
    SetBrushOrgEx(dc, 0, 0, nullptr);
}

// Reads at most 255 characters of window text. It draws a shadow one pixel down-right first, then
// the text on top in one line as tall as the font. When disabled, the text takes the shadow colour
// unless the flag says otherwise.
int ControlBase::paintCaption(HDC dc, bool textColourWhenDisabled) {
    wchar_t text[256];
    const int length = GetWindowTextW(m_window, text, 256);
    if (length <= 0) return 0;
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    const SkinColors& colours = SkinColor(m_skin);
    RECT rc = clientRect();
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    RECT shadow{rc.left + 1, rc.top + 1, rc.right + 1, rc.top + 1 + tm.tmHeight};
    SetTextColor(dc, colours.shadow);
    DrawTextW(dc, text, length, &shadow, DT_CENTER | DT_SINGLELINE | DT_NOCLIP);
    OffsetRect(&shadow, -1, -1);
    SetTextColor(dc, enabled() || textColourWhenDisabled ? colours.text : colours.shadow);
    DrawTextW(dc, text, length, &shadow, DT_CENTER | DT_SINGLELINE | DT_NOCLIP);
    SetBkMode(dc, oldMode);
    return tm.tmHeight;
}

ControlBase* ControlFromWindow(HWND window) {
    // The class is checked first so that user data of a foreign window is never read as an object
    // pointer.
    if (!ControlClassOf(window)) return nullptr;
    return reinterpret_cast<ControlBase*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// An object that cannot be created makes WM_CREATE return -1, which cancels the window. A class
// flagged kClassNoTabStop loses WS_TABSTOP here, whatever style it was created with.
LRESULT CALLBACK ControlWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        const ControlClass* row = ControlClassOf(window);
        ControlBase* object = nullptr;
        if (row && row->factory) object = row->factory(window, row);
        if (!object) object = new (std::nothrow) ControlBase(window, row);
        if (!object) return -1;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
        if (row && (row->flags & kClassNoTabStop))
            SetWindowLongPtrW(window, GWL_STYLE,
                              GetWindowLongPtrW(window, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_TABSTOP));
        return DefWindowProcW(window, message, wParam, lParam);
    }

    // Before WM_CREATE and after WM_DESTROY the user data is 0, and messages go straight to
    // DefWindowProcW.
    ControlBase* object = reinterpret_cast<ControlBase*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!object) return DefWindowProcW(window, message, wParam, lParam);

    LRESULT result = 0;
    // Runs before the switch, so a class's own handling of a message takes precedence over the
    // common handling.
    if (object->OnMessage(message, wParam, lParam, &result)) return result;

    switch (message) {
    case WM_DESTROY:
        // The user data is cleared before the delete, so messages arriving during destruction find
        // no object.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        delete object;
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_SIZE:
        object->OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_SETFOCUS:
        object->OnSetFocus(reinterpret_cast<HWND>(wParam));
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_KILLFOCUS:
        object->OnKillFocus(reinterpret_cast<HWND>(wParam));
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_ENABLE:
        object->OnEnable();
        return 0;
    case WM_PAINT:
        object->OnPaint();
        return 0;
    case WM_PRINTCLIENT:
        object->PrintClient(reinterpret_cast<HDC>(wParam), lParam);
        return 0;
    case WM_GETDLGCODE: {
        const ControlClass* row = ControlClassOf(window);
        if (row && (row->flags & kClassWantsArrows)) return DLGC_WANTARROWS;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    case WM_KEYDOWN:
        // A key the control does not consume is passed to the parent with its original parameters.
        if (object->OnKeyDown(static_cast<UINT>(wParam), HIWORD(lParam), LOWORD(lParam))) return 0;
        if (HWND parent = GetParent(window)) return SendMessageW(parent, WM_KEYDOWN, wParam, lParam);
        return 0;
    case WM_MOUSEMOVE:
        object->OnMouseMove(static_cast<UINT>(wParam), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_LBUTTONDOWN:
        object->OnLButtonDown(static_cast<UINT>(wParam), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_LBUTTONUP:
        object->OnLButtonUp(static_cast<UINT>(wParam), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_LBUTTONDBLCLK:
        object->OnLButtonDblClk(static_cast<UINT>(wParam), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_CAPTURECHANGED:
        // lParam names the window gaining the capture; capture moving to this same window is not a
        // loss.
        if (reinterpret_cast<HWND>(lParam) != window) object->OnCaptureLost();
        return 0;
    case WM_CANCELMODE:
        // The press ends before the capture is released, as OnCaptureLost requires.
        object->OnCaptureLost();
        if (GetCapture() == window) ReleaseCapture();
        return 0;
    case CTLM_SETSKIN:
        // Only stores the skin; the caller must repaint for it to show.
        object->setSkin(static_cast<int>(lParam));
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}
