// Helpers shared by the control library's tests: the library module and its seams, 32-bit
// memory canvases with pixel access, window helpers, message pumping and registry clean-up.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "zeph_ctrl.h"
#include "zeph_ctrl_seams.h"

namespace ctrltest {

inline HMODULE Library() {
    return GetModuleHandleW(L"ZephCtrl.dll");
}

inline ZephCtrlSeams* Seams(HMODULE library = Library()) {
    auto proc = reinterpret_cast<ZephCtrlSeamsProc>(
        reinterpret_cast<void*>(GetProcAddress(library, MAKEINTRESOURCEA(kZephCtrlSeamsOrdinal))));
    return proc ? proc() : nullptr;
}

// A top-down 32-bit DIB section selected into a memory DC.
class Canvas {
public:
    Canvas(int width, int height, COLORREF fill = RGB(255, 0, 255)) : m_width(width), m_height(height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        m_dc = CreateCompatibleDC(nullptr);
        m_bitmap =
            CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits), nullptr, 0);
        m_old = SelectObject(m_dc, m_bitmap);
        Fill(fill);
    }
    ~Canvas() {
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return m_dc; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    void Fill(COLORREF colour) {
        GdiFlush();
        for (int i = 0; i < m_width * m_height; ++i)
            m_bits[i] = toPixel(colour);
    }
    COLORREF At(int x, int y) const {
        GdiFlush();
        const uint32_t p = m_bits[y * m_width + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // Copies a cut of `bitmap` to (x, y).
    void Blit(HBITMAP bitmap, int x, int y, int width, int height, int srcX, int srcY) {
        HDC source = CreateCompatibleDC(m_dc);
        HGDIOBJ old = SelectObject(source, bitmap);
        BitBlt(m_dc, x, y, width, height, source, srcX, srcY, SRCCOPY);
        SelectObject(source, old);
        DeleteDC(source);
    }
    // Writes a 24-bit BMP file.
    bool SaveBmp(const std::wstring& path) const;

private:
    static uint32_t toPixel(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

    int m_width, m_height;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    uint32_t* m_bits = nullptr;
};

// Number of pixels of the (w, h) area at (x, y) of `canvas` that differ from the same area of the
// (srcX, srcY) cut of `bitmap`; the first difference goes to `where`.
int CountDifferences(const Canvas& canvas, int x, int y, HBITMAP bitmap, int srcX, int srcY, int w, int h,
                     std::string* where = nullptr);

// Pixel size of a bitmap.
SIZE BitmapSize(HBITMAP bitmap);

// Processes the calling thread's messages for `milliseconds`, or until `done` answers true.
template <class Done> void Pump(DWORD milliseconds, Done done) {
    const DWORD start = GetTickCount();
    while (!done() && GetTickCount() - start < milliseconds) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (!done()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}
inline void Pump(DWORD milliseconds) {
    Pump(milliseconds, [] { return false; });
}

// Makes `topLevel` the foreground window with the focus on `focus` (one of the calling thread's
// windows) and pumps until both have arrived and still hold after the messages that followed; the
// X11 driver confirms them through the X server some time later. False when they do not come.
bool TakeFocus(HWND topLevel, HWND focus, DWORD milliseconds = 3000);

// A hidden top-level window of a class that records the messages it receives.
struct RecordedMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::wstring text; // the path of DLGM_OPENPROGRAM / DLGM_SAVEPROGRAM
};

// The window rectangle of `window` in the client coordinates of `parent`.
RECT RectIn(HWND window, HWND parent);
// The width of `text` in the font that `window` draws with (its WM_GETFONT).
int TextWidth(HWND window, const wchar_t* text);

// Registers the window class `name` of this program with `proc`, the arrow cursor and
// `background`: true once the class is there (registered by this call or an earlier one).
bool RegisterTestClass(const wchar_t* name, WNDPROC proc, HBRUSH background = nullptr);

class RecordingWindow {
public:
    explicit RecordingWindow(const wchar_t* text = L"editor", DWORD style = WS_POPUP, HWND parent = nullptr,
                             RECT rect = RECT{0, 0, 640, 300});
    ~RecordingWindow();
    HWND hwnd() const { return m_hwnd; }
    std::vector<RecordedMessage> messages;
    // Editor commands (WM_COMMAND) received so far, as wParam values.
    std::vector<WPARAM> Commands() const;
    void Clear() { messages.clear(); }

private:
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
    HWND m_hwnd = nullptr;
};

// Deletes HKEY_CURRENT_USER\<subkey> with everything below it.
void DeleteUserKey(const std::wstring& subkey);
// A REG_DWORD of HKEY_CURRENT_USER\<subkey>; `missing` when absent or of another type.
DWORD ReadUserDword(const std::wstring& subkey, const wchar_t* value, DWORD missing);
bool UserValueExists(const std::wstring& subkey, const wchar_t* value);
void WriteUserDword(const std::wstring& subkey, const wchar_t* value, DWORD data);
void WriteUserString(const std::wstring& subkey, const wchar_t* value, const wchar_t* data);

// Keeps the library-wide "Software\pernitode\Globals" values of one test and restores them.
class GlobalsGuard {
public:
    GlobalsGuard();
    ~GlobalsGuard();

private:
    bool m_hadShortcuts, m_hadLatency;
    DWORD m_shortcuts, m_latency;
};

// Runs `action` on the calling thread from inside the next modal loop (a thread timer), again every
// `delayMs` until it answers true (at most about two seconds).
void RunInModalLoop(bool (*action)(void* context), void* context, UINT delayMs = 20);

// The first visible top-level window of this thread with the given caption.
HWND FindThreadWindow(const wchar_t* caption);

} // namespace ctrltest
