/*
 * Implements the logging parent: its window procedure picks up the TestParent pointer passed at
 * creation, turns each message that isNotice accepts into a Notice, appends it and then runs
 * onNotice. The first TestParent loads the control library before any control is created, so the
 * library's window classes exist when Create is called. Also holds the typing, modifier, rendering
 * and picture helpers that the control tests share.
 */
#include "control_test_parent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cwchar>

#include "ctrl_test_support.h"

namespace ctrltest {

namespace {

const wchar_t* kParentClass = L"ZephCtrlTestParent";

bool isNotice(UINT message) {
    // The FDN and PTN notices are tested as contiguous ranges of message numbers. WM_KEYDOWN is
    // included so that keys a control passes on are logged alongside its notices.
    return (message >= FDN_VALUE0 && message <= FDN_TEXT1) || message == BTN_CLICKED ||
           message == BRN_SELECT || message == PLN_TEXT || message == PLN_STEP ||
           (message >= PTN_MARKERPOS && message <= PTN_DBLCLK) || message == WM_KEYDOWN;
}

} // namespace

TestParent::TestParent(int width, int height) {
    // The tests reach the library only through its window classes, so nothing imports it.
    static HMODULE library = LoadLibraryW(L"ZephCtrl.dll");
    (void)library;
    static const bool registered =
        RegisterTestClass(kParentClass, Proc, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    (void)registered;
    // Passing this as the create parameter lets Proc store the pointer at WM_NCCREATE.
    m_hwnd = CreateWindowExW(0, kParentClass, L"pernitode_X", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                             nullptr, nullptr, GetModuleHandleW(nullptr), this);
}

TestParent::~TestParent() {
    if (m_hwnd && IsWindow(m_hwnd)) {
        // The user data is cleared first, so messages sent during DestroyWindow are no longer
        // logged into this object.
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hwnd);
    }
}

HWND TestParent::Create(const wchar_t* windowClass, const wchar_t* caption, int x, int y, int width,
                        int height, int id, DWORD style) {
    return CreateWindowExW(0, windowClass, caption, style, x, y, width, height, m_hwnd,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                           nullptr);
}

std::vector<Notice> TestParent::Of(UINT message) const {
    std::vector<Notice> out;
    // Of returns a copy, so a caller may call Clear while still holding an earlier result.
    for (const Notice& n : notices)
        if (n.message == message) out.push_back(n);
    return out;
}

LRESULT CALLBACK TestParent::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Before WM_NCCREATE the user data is 0, so self is null and nothing is logged.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<TestParent*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self && isNotice(message)) {
        Notice n{message, wParam, lParam, {}};
        // The text behind wParam is copied into the Notice's own string, so the log keeps it after
        // the send returns.
        if ((message == FDN_TEXT0 || message == FDN_TEXT1 || message == PLN_TEXT) && wParam)
            n.text = reinterpret_cast<const wchar_t*>(wParam);
        self->notices.push_back(n);
        if (self->onNotice) self->onNotice(n);
        // Every logged message, including WM_KEYDOWN, is answered with 1 and never reaches
        // DefWindowProc.
        return 1;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void ExpectTypedOnOneLine(HWND edit, const wchar_t* text, const char* caseName) {
    ASSERT_NE(edit, nullptr) << "case " << caseName;
    for (const wchar_t* c = text; *c; ++c)
        SendMessageW(edit, WM_CHAR, *c, 1);
    wchar_t held[32] = {};
    GetWindowTextW(edit, held, 32);
    EXPECT_STREQ(held, text) << "case " << caseName;
    EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 1) << "case " << caseName;
    RECT format{};
    SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    const int last = static_cast<int>(wcslen(text)) - 1;
    const LRESULT at = SendMessageW(edit, EM_POSFROMCHAR, static_cast<WPARAM>(last), 0);
    // The short casts keep negative positions negative, so a character left of or above the client
    // area reads as outside.
    const POINT p{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
    EXPECT_TRUE(p.x >= format.left && p.x < format.right && p.y >= format.top && p.y < format.bottom)
        << "case " << caseName << ": the last character at " << p.x << "," << p.y << " outside "
        << format.left << ".." << format.right << " x " << format.top << ".." << format.bottom;
}

void ExpectTypedAndEntered(TestParent& parent, HWND edit, UINT notice, const wchar_t* text,
                           const char* caseName) {
    ExpectTypedOnOneLine(edit, text, caseName);
    Key(edit, VK_RETURN);
    // Pumping lets a notice that comes through the message queue arrive, and stops as soon as one
    // is logged.
    Pump(300, [&] { return !parent.Of(notice).empty(); });
    ASSERT_EQ(parent.Of(notice).size(), 1u) << "case " << caseName;
    EXPECT_EQ(parent.Of(notice)[0].text, text) << "case " << caseName;
}

void SetModifiers(bool ctrl, bool shift) {
    BYTE keys[256];
    GetKeyboardState(keys);
    // The controls read modifiers through GetKeyState, which reads this thread's keyboard state.
    // The right-hand Ctrl and Shift codes are left as they were.
    keys[VK_CONTROL] = ctrl ? 0x80 : 0;
    keys[VK_LCONTROL] = ctrl ? 0x80 : 0;
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    keys[VK_LSHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
}

void Render(HWND control, Canvas& canvas, int x, int y) {
    POINT old;
    // Moving the viewport origin makes the control draw at (x, y) of the canvas. The old origin is
    // restored afterwards.
    SetViewportOrgEx(canvas.dc(), x, y, &old);
    SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT | PRF_ERASEBKGND);
    SetViewportOrgEx(canvas.dc(), old.x, old.y, nullptr);
    // The flush finishes any batched GDI drawing before the pixels are read.
    GdiFlush();
}

HBITMAP LibraryPicture(int id) {
    // Each resource id's bitmap is loaded once and kept for the process. Ids outside 0..4095 give
    // null.
    static HBITMAP cache[4096] = {};
    if (id < 0 || id >= 4096) return nullptr;
    if (!cache[id]) cache[id] = LoadBitmapW(Library(), MAKEINTRESOURCEW(id));
    return cache[id];
}

} // namespace ctrltest
