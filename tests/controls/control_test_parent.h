// A parent window for control tests: it logs the notifications its controls send (and the keys
// they pass on), can run a handler on each, and creates controls of the library's classes.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "ctrl_test_support.h"
#include "zeph_ctrl.h"

namespace ctrltest {

struct Notice {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::wstring text; // FDN_TEXT0/1 and PLN_TEXT: the typed text
    float wFloat() const { return ZephBitsToFloat(static_cast<LPARAM>(wParam)); }
    float lFloat() const { return ZephBitsToFloat(lParam); }
};

class TestParent {
public:
    TestParent(int width = 640, int height = 400);
    ~TestParent();
    HWND hwnd() const { return m_hwnd; }

    // A visible child control of `windowClass` at (x, y) of the given size.
    HWND Create(const wchar_t* windowClass, const wchar_t* caption, int x, int y, int width, int height,
                int id = 100, DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP);

    std::vector<Notice> notices;
    // Called for each notice after it is logged (it may destroy the control).
    std::function<void(const Notice&)> onNotice;
    void Clear() { notices.clear(); }
    // Notices of one message.
    std::vector<Notice> Of(UINT message) const;

private:
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
    HWND m_hwnd = nullptr;
};

// Sends a mouse message with client coordinates.
inline LRESULT Mouse(HWND control, UINT message, int x, int y, WPARAM keys = 0) {
    return SendMessageW(control, message, keys, MAKELPARAM(x, y));
}
// A press and release at one point.
inline void Click(HWND control, int x, int y) {
    Mouse(control, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    Mouse(control, WM_LBUTTONUP, x, y);
}
inline LRESULT Key(HWND control, UINT vkey) {
    return SendMessageW(control, WM_KEYDOWN, vkey, 1);
}
// Types `text` into an in-place edit character by character, as the keyboard would, and checks
// that the edit holds it on one line with its last character inside the formatting rectangle.
void ExpectTypedOnOneLine(HWND edit, const wchar_t* text, const char* caseName);
// ExpectTypedOnOneLine, then Enter: `parent` is told the text once, by `notice`.
void ExpectTypedAndEntered(TestParent& parent, HWND edit, UINT notice, const wchar_t* text,
                           const char* caseName);
// Sets or clears the Ctrl and Shift keys as the controls read them (GetKeyState).
void SetModifiers(bool ctrl, bool shift);

inline LPARAM Bits(float value) {
    return ZephFloatToBits(value);
}
inline float AsFloat(LRESULT bits) {
    return ZephBitsToFloat(static_cast<LPARAM>(bits));
}

// True when the window has a pending repaint; Validate() clears it.
inline bool NeedsPaint(HWND window) {
    return GetUpdateRect(window, nullptr, FALSE) != FALSE;
}
inline void Validate(HWND window) {
    ValidateRect(window, nullptr);
}

// Renders a control as a paint would, into a canvas of its client size.
void Render(HWND control, Canvas& canvas, int x = 0, int y = 0);

// A picture of the library's resources.
HBITMAP LibraryPicture(int id);

} // namespace ctrltest
