#include "control_test_parent.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace ctrltest {

namespace {

const wchar_t* kParentClass = L"ZephCtrlTestParent";

bool isNotice(UINT message) {
    return (message >= FDN_VALUE0 && message <= FDN_TEXT1) || message == BTN_CLICKED ||
           message == BRN_SELECT || message == PLN_TEXT || message == PLN_STEP ||
           (message >= PTN_MARKERPOS && message <= PTN_DBLCLK) || message == WM_KEYDOWN;
}

} // namespace

TestParent::TestParent(int width, int height) {
    // The tests reach the library only through its window classes, so nothing imports it.
    static HMODULE library = LoadLibraryW(L"ZephCtrl.dll");
    (void)library;
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kParentClass;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
        registered = RegisterClassExW(&wc) != 0;
    }
    m_hwnd = CreateWindowExW(0, kParentClass, L"pernitode_X", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                             nullptr, nullptr, GetModuleHandleW(nullptr), this);
}

TestParent::~TestParent() {
    if (m_hwnd && IsWindow(m_hwnd)) {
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
    for (const Notice& n : notices)
        if (n.message == message) out.push_back(n);
    return out;
}

LRESULT CALLBACK TestParent::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<TestParent*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self && isNotice(message)) {
        Notice n{message, wParam, lParam, {}};
        if ((message == FDN_TEXT0 || message == FDN_TEXT1 || message == PLN_TEXT) && wParam)
            n.text = reinterpret_cast<const wchar_t*>(wParam);
        self->notices.push_back(n);
        if (self->onNotice) self->onNotice(n);
        return 1;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void SetModifiers(bool ctrl, bool shift) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = ctrl ? 0x80 : 0;
    keys[VK_LCONTROL] = ctrl ? 0x80 : 0;
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    keys[VK_LSHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
}

void Render(HWND control, Canvas& canvas, int x, int y) {
    POINT old;
    SetViewportOrgEx(canvas.dc(), x, y, &old);
    SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT | PRF_ERASEBKGND);
    SetViewportOrgEx(canvas.dc(), old.x, old.y, nullptr);
    GdiFlush();
}

HBITMAP LibraryPicture(int id) {
    static HBITMAP cache[4096] = {};
    if (id < 0 || id >= 4096) return nullptr;
    if (!cache[id]) cache[id] = LoadBitmapW(Library(), MAKEINTRESOURCEW(id));
    return cache[id];
}

} // namespace ctrltest

namespace ctrltest {

namespace {

uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
    static uint32_t table[256];
    if (!table[1])
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(static_cast<uint8_t>(v >> s));
}

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    put32(out, crc32(typed.data(), typed.size()));
}

} // namespace

bool SavePng(const Canvas& canvas, const std::wstring& path) {
    const int w = canvas.width(), h = canvas.height();
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(h) * (3 * w + 1));
    for (int y = 0; y < h; ++y) {
        raw.push_back(0); // no filter
        for (int x = 0; x < w; ++x) {
            const COLORREF c = canvas.At(x, y);
            raw.push_back(GetRValue(c));
            raw.push_back(GetGValue(c));
            raw.push_back(GetBValue(c));
        }
    }
    // zlib stream of stored blocks, with its Adler-32.
    std::vector<uint8_t> z{0x78, 0x01};
    for (size_t pos = 0; pos < raw.size() || raw.empty();) {
        const size_t n = std::min<size_t>(65535, raw.size() - pos);
        z.push_back(pos + n == raw.size() ? 1 : 0);
        z.push_back(n & 0xFF);
        z.push_back(n >> 8);
        z.push_back(~n & 0xFF);
        z.push_back((~n >> 8) & 0xFF);
        z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
        pos += n;
        if (raw.empty()) break;
    }
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    put32(z, (b << 16) | a);

    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> header;
    put32(header, w);
    put32(header, h);
    header.insert(header.end(), {8, 2, 0, 0, 0});
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", {});
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f) return false;
    const bool ok = fwrite(png.data(), png.size(), 1, f) == 1;
    return fclose(f) == 0 && ok;
}

} // namespace ctrltest
