/*
 * Draws a page and every visible descendant control into one device context by sending each window
 * WM_PRINTCLIENT. Before each send, the viewport origin is moved and the clip narrowed to that
 * window's place. SavePageBitmap renders this way into a 24-bit DIB section. It then writes the
 * BMP file header, the info header and the pixel rows.
 */
#include "page_render.h"

#include <vector>

namespace {

void renderChildren(HWND parent, HDC dc, POINT origin) {
    // GetWindow(GW_CHILD) is the top of the z-order: collect, then paint from the bottom up.
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        HWND child = *it;
        // A hidden child is skipped together with its descendants, since the recursion below is
        // never reached for it.
        if (!(GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE)) continue;
        RECT rect;
        GetWindowRect(child, &rect);
        // Converts the child's screen rectangle into the parent's client coordinates.
        MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
        // Offsets accumulate down the tree: a child at (10,20) inside a control drawn at (100,50)
        // paints at (110,70).
        const POINT at{origin.x + rect.left, origin.y + rect.top};
        // Saving and restoring the DC keeps one child's viewport and clip from leaking into its
        // siblings or its own children.
        const int saved = SaveDC(dc);
        SetViewportOrgEx(dc, at.x, at.y, nullptr);
        IntersectClipRect(dc, 0, 0, rect.right - rect.left, rect.bottom - rect.top);
        SendMessageW(child, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
        RestoreDC(dc, saved);
        renderChildren(child, dc, at);
    }
}

} // namespace

void RenderPage(HWND page, HDC dc) {
    const int saved = SaveDC(dc);
    SendMessageW(page, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    RestoreDC(dc, saved);
    renderChildren(page, dc, POINT{0, 0});
}

bool SavePageBitmap(HWND page, const wchar_t* path) {
    RECT client;
    // A page with an empty client area fails, because a zero-size DIB cannot be made.
    if (!page || !GetClientRect(page, &client) || client.right <= 0 || client.bottom <= 0) return false;
    const int width = client.right, height = client.bottom;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height; // bottom-up, as the file stores it
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // A memory DC compatible with the screen, so the page can be drawn without a visible window.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dc || !bitmap) {
        if (bitmap) DeleteObject(bitmap);
        if (dc) DeleteDC(dc);
        return false;
    }
    HGDIOBJ old = SelectObject(dc, bitmap);
    RenderPage(page, dc);
    // Makes sure GDI has finished drawing into the DIB before its bits are read directly.
    GdiFlush();
    // BMP rows are padded to 4 bytes: a width of 101 gives 303 bytes, padded to 304.
    const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    const DWORD imageBytes = stride * static_cast<DWORD>(height);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    // A 24-bit BI_RGB image has no colour table, so the pixels follow the two headers directly.
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    file.bfSize = file.bfOffBits + imageBytes;
    bool ok = false;
    HANDLE out = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        info.bmiHeader.biSizeImage = imageBytes;
        ok = WriteFile(out, &file, sizeof(file), &written, nullptr) && written == sizeof(file) &&
             WriteFile(out, &info.bmiHeader, sizeof(info.bmiHeader), &written, nullptr) &&
             written == sizeof(info.bmiHeader) && WriteFile(out, bits, imageBytes, &written, nullptr) &&
             written == imageBytes;
        CloseHandle(out);
    }
    // The original bitmap is selected back before deletion, because a bitmap still selected into a
    // DC cannot be deleted.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return ok;
}
