/*
 * Shared painters for the bevelled button face, the value-box text field, the drop shadow and the
 * composite value box with optional spin arrows. They take pens, brushes and fonts from the skin
 * tables and g_gdi. DrawValueBox is built from the others: each unpressed part is drawn by
 * raisedBox as a shadow plus a raised text box, and each pressed part is a sunken text box shifted
 * two pixels. Each painter puts back the pen or font it selected, and the text painters restore
 * the background mode and text colour before they return.
 */
#include "painters.h"

#include <cwchar>

#include "resource_ids.h"
#include "shared_gdi.h"

namespace {

// LineTo leaves out the end point, so a segment to r.right stops at the last column inside the
// rectangle.
void segment(HDC dc, int x0, int y0, int x1, int y1) {
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

} // namespace

void DrawButtonFace(HDC dc, const RECT& r, int skinIndex, const wchar_t* text, bool selected, bool pressed,
                    bool enabled) {
    const SkinSet& skin = Skin(skinIndex);
    const SkinColors& colours = SkinColor(skinIndex);
    // The selected pattern shows only while not pressed; a pressed button uses the plain face.
    FillRect(dc, &r, selected && !pressed ? skin.selectedFaceBrush : skin.faceBrush);
    HGDIOBJ oldPen = SelectObject(dc, skin.lightPen);
    RECT textRect;
    // Sunken: light bottom and right, black outer top and left, dark inner top and left; raised
    // mirrors this on the opposite edges.
    if (pressed || selected) {
        segment(dc, r.left, r.bottom - 1, r.right, r.bottom - 1);
        segment(dc, r.right - 1, r.top, r.right - 1, r.bottom);
        SelectObject(dc, g_gdi.pens[kPenBlack]);
        segment(dc, r.left, r.top, r.right, r.top);
        segment(dc, r.left, r.top, r.left, r.bottom);
        SelectObject(dc, skin.darkPen);
        segment(dc, r.left + 1, r.top + 1, r.right - 1, r.top + 1);
        segment(dc, r.left + 1, r.top + 1, r.left + 1, r.bottom - 1);
        // The text inset is 3 at top-left when sunken against 2 when raised, so a pressed caption
        // moves one pixel down and right.
        textRect = RECT{r.left + 3, r.top + 3, r.right - 1, r.bottom - 1};
    } else {
        segment(dc, r.left, r.top, r.right, r.top);
        segment(dc, r.left, r.top, r.left, r.bottom);
        SelectObject(dc, g_gdi.pens[kPenBlack]);
        segment(dc, r.left, r.bottom - 1, r.right, r.bottom - 1);
        segment(dc, r.right - 1, r.top, r.right - 1, r.bottom);
        SelectObject(dc, skin.darkPen);
        segment(dc, r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 2);
        segment(dc, r.right - 2, r.top + 1, r.right - 2, r.bottom - 1);
        textRect = RECT{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
    }
    SelectObject(dc, oldPen);
    // With null text only the face and bevel are drawn.
    if (!text) return;
    const UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP;
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    // The shadow pass is drawn first, then the same text one pixel up and left in the front
    // colour.
    const COLORREF oldColour = SetTextColor(dc, enabled ? colours.shadow : colours.dark);
    DrawTextW(dc, text, -1, &textRect, format);
    OffsetRect(&textRect, -1, -1);
    SetTextColor(dc, enabled ? colours.text : colours.light);
    DrawTextW(dc, text, -1, &textRect, format);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
}

void DrawTextBox(HDC dc, const RECT& r, const wchar_t* text, bool sunken, bool splitAtMarker) {
    FillRect(dc, &r, g_gdi.valueBoxBrush);
    HPEN topLeft = g_gdi.pens[sunken ? kPenGrey : kPenWhite];
    HPEN bottomRight = g_gdi.pens[sunken ? kPenWhite : kPenGrey];
    HGDIOBJ oldPen = SelectObject(dc, topLeft);
    // The top-left pen draws the left and top edges, and the bottom-right pen the last column and
    // row inside the rectangle.
    segment(dc, r.left, r.bottom - 1, r.left, r.top);
    segment(dc, r.left, r.top, r.right, r.top);
    SelectObject(dc, bottomRight);
    segment(dc, r.right - 1, r.top, r.right - 1, r.bottom);
    segment(dc, r.left, r.bottom - 1, r.right, r.bottom - 1);
    SelectObject(dc, oldPen);
    if (!text) return;

    RECT inner{r.left + 1, r.top + 1, r.right, r.bottom};
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc, RGB(0, 0, 0));
    // The "%s" itself is never drawn; each side is limited to 31 characters, so "Gain %s dB" draws
    // "Gain " left-aligned and " dB" right-aligned.
    const wchar_t* marker = splitAtMarker ? wcsstr(text, L"%s") : nullptr;
    if (marker) {
        const int before = static_cast<int>(marker - text);
        const int after = static_cast<int>(wcslen(marker + 2));
        DrawTextW(dc, text, before < 31 ? before : 31, &inner, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        DrawTextW(dc, marker + 2, after < 31 ? after : 31, &inner, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    } else {
        DrawTextW(dc, text, -1, &inner, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
}

void DrawDropShadow(HDC dc, int x0, int y0, int x1, int y1) {
    HGDIOBJ oldPen = SelectObject(dc, g_gdi.pens[kPenBlack]);
    // Two nested L shapes: the outer one along x1 and y1, the inner one a pixel inside.
    MoveToEx(dc, x1, y0, nullptr);
    LineTo(dc, x1, y1);
    LineTo(dc, x0, y1);
    MoveToEx(dc, x1 - 1, y0, nullptr);
    LineTo(dc, x1 - 1, y1 - 1);
    LineTo(dc, x0, y1 - 1);
    SelectObject(dc, oldPen);
}

namespace {

// A raised box with its drop shadow: shadow (x0+1, y0+2, x1, y1) and box (x0, y0, x1-2, y1-2).
void raisedBox(HDC dc, int x0, int y0, int x1, int y1, const wchar_t* text, bool split) {
    DrawDropShadow(dc, x0 + 1, y0 + 2, x1, y1);
    DrawTextBox(dc, RECT{x0, y0, x1 - 2, y1 - 2}, text, false, split);
}

void spinArrow(HDC dc, int x, int y, int bitmapId) {
    // SRCAND lets white pixels of the arrow bitmap leave the box pattern unchanged, while darker
    // pixels darken it.
    BlitBitmap(dc, x, y, 7, 7, LibraryBitmap(bitmapId), 0, 0, SRCAND);
}

} // namespace

void DrawValueBox(HDC dc, const RECT& r, int state, const wchar_t* text0, const wchar_t* text1, bool split,
                  bool spinArrows) {
    const int a = r.left, b = r.top, c = r.right, d = r.bottom;
    // m is half the inner height and also the width of the arrow column; for the rectangle (0, 0,
    // 100, 22), m is 10, xs is 90, and with spin arrows the boxes end at o = 90.
    const int m = (d - b - 2) / 2;
    const int xs = c - m;
    const int o = spinArrows ? xs : c;
    HGDIOBJ oldFont = SelectObject(dc, split ? g_gdi.narrowFont : g_gdi.controlFont);

    if (!split) {
        // Single box: state 1 sinks it, state 4 shows text1 instead of text0, and states 3 and 4
        // split the shown text at its marker.
        if (state == 1)
            DrawTextBox(dc, RECT{a + 2, b + 2, o - 1, d - 1}, text0, true, false);
        else
            raisedBox(dc, a, b, o - 1, d - 1, state == 4 ? text1 : text0, state == 3 || state == 4);
    } else {
        // With a = 0 and o = 90, mid is 44: the left box ends at 45 and the right box starts at
        // 44, so their edges overlap.
        const int mid = a + (o - a - 1) / 2;
        if (state == 1)
            DrawTextBox(dc, RECT{a + 2, b + 2, mid + 1, d - 1}, text0, true, false);
        else
            raisedBox(dc, a, b, mid + 1, d - 1, text0, state == 3);
        if (state == 2)
            DrawTextBox(dc, RECT{mid + 2, b + 2, o - 1, d - 1}, text1, true, false);
        else
            raisedBox(dc, mid, b, o - 1, d - 1, text1, state == 4);
    }

    if (spinArrows) {
        // y0 centres the 7-pixel arrow in its m-high cell; m 10 gives y0 1.
        const int y0 = (m - 7) / 2;
        const int ym = b + m;
        // A pressed arrow is a sunken cell drawn two pixels right and down of where its raised
        // form sits over a drop shadow.
        if (state == 5) {
            DrawTextBox(dc, RECT{xs, b + 2, c - 1, ym + 1}, nullptr, true, false);
            spinArrow(dc, xs + y0, b + y0 + 2, IDB_SPIN_UP);
        } else {
            DrawDropShadow(dc, xs - 1, b + 2, c - 1, ym + 1);
            DrawTextBox(dc, RECT{xs - 2, b, c - 3, ym - 1}, nullptr, false, false);
            spinArrow(dc, xs + y0 - 2, b + y0, IDB_SPIN_UP);
        }
        if (state == 6) {
            DrawTextBox(dc, RECT{xs, ym + 2, c - 1, d - 1}, nullptr, true, false);
            spinArrow(dc, xs + y0, ym + y0 + 2, IDB_SPIN_DOWN);
        } else {
            DrawDropShadow(dc, xs - 1, ym + 1, c - 1, d - 1);
            DrawTextBox(dc, RECT{xs - 2, ym, c - 3, d - 3}, nullptr, false, false);
            spinArrow(dc, xs + y0 - 2, ym + y0, IDB_SPIN_DOWN);
        }
    }
    SelectObject(dc, oldFont);
}
