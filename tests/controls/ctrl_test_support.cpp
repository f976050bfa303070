/*
 * Implements the shared test helpers: canvas file output and pixel comparison, a window that
 * records commands and program open or save requests, and registry access under HKEY_CURRENT_USER.
 * Also provides a guard that puts back two global values, and a timer-driven action for code that
 * runs its own modal loop. The window and timer helpers act on the calling thread only:
 * RunInModalLoop's thread timer fires from whatever message loop that thread runs next. Only one
 * pending action is held, so a second RunInModalLoop replaces the first.
 */
#include "ctrl_test_support.h"

#include <cstdio>
#include <cwchar>

namespace ctrltest {

bool Canvas::SaveBmp(const std::wstring& path) const {
    GdiFlush();
    // 24-bit BMP rows are padded to a multiple of 4 bytes. A width of 5 gives 15 bytes, padded to
    // 16.
    const int stride = (m_width * 3 + 3) & ~3;
    std::vector<uint8_t> data(static_cast<size_t>(stride) * m_height);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            const uint32_t p = m_bits[y * m_width + x];
            // A positive biHeight means a bottom-up file, so canvas row y is written to file row
            // height - 1 - y.
            uint8_t* out = &data[static_cast<size_t>(m_height - 1 - y) * stride + 3 * x];
            // A canvas pixel is 0x00RRGGBB, while a BMP stores blue, green and red in that order.
            out[0] = p & 0xFF;
            out[1] = (p >> 8) & 0xFF;
            out[2] = (p >> 16) & 0xFF;
        }
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + static_cast<DWORD>(data.size());
    info.biSize = sizeof(info);
    info.biWidth = m_width;
    info.biHeight = m_height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biSizeImage = static_cast<DWORD>(data.size());
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f) return false;
    bool ok = fwrite(&file, sizeof(file), 1, f) == 1 && fwrite(&info, sizeof(info), 1, f) == 1 &&
              fwrite(data.data(), data.size(), 1, f) == 1;
    // The file is closed even after a failed write. The result is true only if both the writes and
    // the close succeed.
    return fclose(f) == 0 && ok;
}

SIZE BitmapSize(HBITMAP bitmap) {
    BITMAP info{};
    // A null handle, or one GetObjectW cannot read, gives a 0 x 0 size.
    if (!bitmap || !GetObjectW(bitmap, sizeof(info), &info)) return SIZE{0, 0};
    return SIZE{info.bmWidth, info.bmHeight};
}

int CountDifferences(const Canvas& canvas, int x, int y, HBITMAP bitmap, int srcX, int srcY, int w, int h,
                     std::string* where) {
    // The fill gives a known colour to any pixels BitBlt leaves untouched where the cut runs past
    // the bitmap.
    Canvas expected(w, h, RGB(1, 2, 3));
    HDC source = CreateCompatibleDC(expected.dc());
    HGDIOBJ old = SelectObject(source, bitmap);
    BitBlt(expected.dc(), 0, 0, w, h, source, srcX, srcY, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
    int differences = 0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (canvas.At(x + i, y + j) != expected.At(i, j)) {
                // Only the first difference is described. Both colours are printed as COLORREF
                // hex, 0xBBGGRR.
                if (!differences && where) {
                    char text[96];
                    snprintf(text, sizeof(text), "first at (%d, %d): %06lx instead of %06lx", x + i, y + j,
                             static_cast<unsigned long>(canvas.At(x + i, y + j)),
                             static_cast<unsigned long>(expected.At(i, j)));
                    *where = text;
                }
                ++differences;
            }
    return differences;
}

namespace {
const wchar_t* kRecordingClass = L"ZephCtrlTestRecorder";
}

LRESULT CALLBACK RecordingWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<RecordingWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Commands and open or save requests are answered with 0. WM_KEYDOWN is recorded but still
    // goes on to DefWindowProc.
    if (self && (message == WM_COMMAND || message == DLGM_OPENPROGRAM || message == DLGM_SAVEPROGRAM ||
                 message == WM_KEYDOWN)) {
        RecordedMessage m{message, wParam, lParam, {}};
        // The path behind wParam is copied so the record keeps it.
        if ((message == DLGM_OPENPROGRAM || message == DLGM_SAVEPROGRAM) && wParam)
            m.text = reinterpret_cast<const wchar_t*>(wParam);
        self->messages.push_back(m);
        if (message != WM_KEYDOWN) return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

RECT RectIn(HWND window, HWND parent) {
    RECT r;
    GetWindowRect(window, &r);
    // Two points map both corners, left-top and right-bottom, from screen to parent client
    // coordinates.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

int TextWidth(HWND window, const wchar_t* text) {
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
    SIZE size;
    GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &size);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return size.cx;
}

bool RegisterTestClass(const wchar_t* name, WNDPROC proc, HBRUSH background) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = name;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    // A repeated registration fails with ERROR_CLASS_ALREADY_EXISTS and still counts as success,
    // so several helpers may register the same class.
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

RecordingWindow::RecordingWindow(const wchar_t* text, DWORD style, HWND parent, RECT rect) {
    static const bool registered = RegisterTestClass(kRecordingClass, Proc);
    (void)registered;
    m_hwnd = CreateWindowExW(0, kRecordingClass, text, style, rect.left, rect.top, rect.right - rect.left,
                             rect.bottom - rect.top, parent, nullptr, GetModuleHandleW(nullptr), this);
}

RecordingWindow::~RecordingWindow() {
    if (m_hwnd && IsWindow(m_hwnd)) {
        // Cleared before destruction, as in TestParent, so the closing messages are not recorded.
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hwnd);
    }
}

std::vector<WPARAM> RecordingWindow::Commands() const {
    std::vector<WPARAM> out;
    for (const RecordedMessage& m : messages)
        if (m.message == WM_COMMAND) out.push_back(m.wParam);
    return out;
}

void DeleteUserKey(const std::wstring& subkey) {
    RegDeleteTreeW(HKEY_CURRENT_USER, subkey.c_str());
}

DWORD ReadUserDword(const std::wstring& subkey, const wchar_t* value, DWORD missing) {
    DWORD type = 0, data = 0, size = sizeof(data);
    // RRF_RT_ANY accepts every type, and the type check then rejects anything other than a DWORD.
    // The 4-byte buffer also makes a larger value fail, which gives `missing`.
    if (RegGetValueW(HKEY_CURRENT_USER, subkey.c_str(), value, RRF_RT_ANY, &type, &data, &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD)
        return missing;
    return data;
}

bool UserValueExists(const std::wstring& subkey, const wchar_t* value) {
    // Null buffers ask only whether the value exists.
    return RegGetValueW(HKEY_CURRENT_USER, subkey.c_str(), value, RRF_RT_ANY, nullptr, nullptr, nullptr) ==
           ERROR_SUCCESS;
}

void WriteUserDword(const std::wstring& subkey, const wchar_t* value, DWORD data) {
    RegSetKeyValueW(HKEY_CURRENT_USER, subkey.c_str(), value, REG_DWORD, &data, sizeof(data));
}

void WriteUserString(const std::wstring& subkey, const wchar_t* value, const wchar_t* data) {
    RegSetKeyValueW(HKEY_CURRENT_USER, subkey.c_str(), value, REG_SZ, data,
                    static_cast<DWORD>((wcslen(data) + 1) * sizeof(wchar_t)));
}

namespace {
const wchar_t* kGlobals = L"Software\\pernitode\\Globals";
}

GlobalsGuard::GlobalsGuard() {
    // Existence is kept apart from the value because ReadUserDword returns a default when the
    // value is absent. The destructor then deletes the value instead of writing that default.
    m_hadShortcuts = UserValueExists(kGlobals, L"UseShortcuts");
    m_hadLatency = UserValueExists(kGlobals, L"Latency");
    m_shortcuts = ReadUserDword(kGlobals, L"UseShortcuts", 1);
    m_latency = ReadUserDword(kGlobals, L"Latency", 100);
}

GlobalsGuard::~GlobalsGuard() {
    if (m_hadShortcuts)
        WriteUserDword(kGlobals, L"UseShortcuts", m_shortcuts);
    else
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kGlobals, L"UseShortcuts");
    if (m_hadLatency)
        WriteUserDword(kGlobals, L"Latency", m_latency);
    else
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kGlobals, L"Latency");
}

namespace {
struct PendingAction {
    bool (*action)(void*);
    void* context;
    int triesLeft;
};
PendingAction g_pending;

void CALLBACK onTimer(HWND, UINT, UINT_PTR id, DWORD) {
    // The thread timer is a one-shot: each run kills it and re-arms a new one below if needed.
    KillTimer(nullptr, id);
    // The copy is what gets called, with the values as they were when the timer fired.
    PendingAction pending = g_pending;
    if (!pending.action) return;
    // The action stops once it answers true or once its tries run out.
    if (pending.action(pending.context) || --g_pending.triesLeft <= 0) {
        g_pending.action = nullptr;
        return;
    }
    // Retries are re-armed 20 ms apart, whatever the first delay was.
    SetTimer(nullptr, 0, 20, onTimer);
}
} // namespace

void RunInModalLoop(bool (*action)(void*), void* context, UINT delayMs) {
    // The number of tries is 2000 / delayMs: 20 ms gives 100 tries, and 0 is treated as 1, giving
    // 2000 tries.
    g_pending = PendingAction{action, context, static_cast<int>(2000 / (delayMs ? delayMs : 1))};
    SetTimer(nullptr, 0, delayMs, onTimer);
}

bool TakeFocus(HWND topLevel, HWND focus, DWORD milliseconds) {
    auto arrived = [&] { return GetForegroundWindow() == topLevel && GetFocus() == focus; };
    const DWORD start = GetTickCount();
    do {
        // Both requests are repeated on every pass because either may not hold on the first try.
        if (GetForegroundWindow() != topLevel) SetForegroundWindow(topLevel);
        if (GetFocus() != focus) SetFocus(focus);
        Pump(50, arrived);
        if (arrived()) {
            // After another 20 ms of pumping, both must still hold before the function reports
            // success.
            Pump(20);
            if (arrived()) return true;
        }
    } while (GetTickCount() - start < milliseconds);
    return false;
}

HWND FindThreadWindow(const wchar_t* caption) {
    struct Search {
        const wchar_t* caption;
        HWND found;
    } search{caption, nullptr};
    // The lambda captures nothing, so it converts to the enumeration callback. The search state
    // travels through the LPARAM.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            wchar_t text[128] = {};
            // Captions longer than 127 characters are cut short and can never match.
            GetWindowTextW(hwnd, text, 128);
            if (IsWindowVisible(hwnd) && wcscmp(text, s->caption) == 0) {
                s->found = hwnd;
                // Returning FALSE stops the enumeration at the first match.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

} // namespace ctrltest
