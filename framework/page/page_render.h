// Renders a page as it looks into a device context: the page's own face (WM_PRINTCLIENT), then
// each visible child control at its place (its WM_PRINTCLIENT), bottom of the z-order first. For
// screenshots and tests; works without a display.
#pragma once

#include <windows.h>

// `dc` receives the page's client area at its origin.
void RenderPage(HWND page, HDC dc);
// The page's client area as a 24-bit BMP file. False when the page or the file fails.
bool SavePageBitmap(HWND page, const wchar_t* path);
