/*
 * Paints the editor frame and works out where its bar buttons sit. BarButtonsLeft and
 * BarButtonLayout turn the client rectangle and the DLGB_ bits into button rectangles. BarHitTest
 * and DrawBarButtons each rebuild that layout on every call, so hit testing and painting always
 * use the same geometry. DrawDialog paints the whole frame in a fixed order, each step over the
 * last: background, bevel, side strips, bar, buttons, then group panels. DialogRedawButtons
 * repaints only the buttons, through a window DC of the editor.
 */
#include "frame.h"

#include <initializer_list>

#include "shared_gdi.h"
#include "resource_ids.h"

int BarButtonsLeft(const tagDlgInfo& info) {
    // The 130 is the 99-pixel settings button plus the 31-pixel side strip. With all four bits set
    // the result is R - 130 - 48 - 48 - 72 - 24 = R - 322.
    int x = info.clientRect.right - 130;
    if (info.barButtons & DLGB_FILE) x -= 2 * kBarButtonWidth;
    if (info.barButtons & DLGB_UNDO) x -= 2 * kBarButtonWidth;
    if (info.barButtons & DLGB_AB) x -= 3 * kBarButtonWidth;
    if (info.barButtons & DLGB_HELP) x -= kBarButtonWidth;
    return x;
}

// The widths added here match those subtracted in BarButtonsLeft, so the settings button ends at R
// - 31. At most 3 + 2 + 2 + 1 + 1 = 9 entries are written, which fits kMaxBarButtons.
int BarButtonLayout(const tagDlgInfo& info, BarButtonRect out[kMaxBarButtons]) {
    const int top = info.clientRect.bottom - kBarHeight;
    const int bottom = info.clientRect.bottom;
    int x = BarButtonsLeft(info);
    int n = 0;
    auto add = [&](tagDlgMouseState state, int width) {
        out[n++] = BarButtonRect{state, RECT{x, top, x + width, bottom}};
        x += width;
    };
    if (info.barButtons & DLGB_AB) {
        add(DMS_SELECT_A, kBarButtonWidth);
        add(DMS_COPY_AB, kBarButtonWidth);
        add(DMS_SELECT_B, kBarButtonWidth);
    }
    if (info.barButtons & DLGB_UNDO) {
        add(DMS_UNDO, kBarButtonWidth);
        add(DMS_REDO, kBarButtonWidth);
    }
    if (info.barButtons & DLGB_FILE) {
        add(DMS_OPEN, kBarButtonWidth);
        add(DMS_SAVE, kBarButtonWidth);
    }
    if (info.barButtons & DLGB_HELP) add(DMS_HELP, kBarButtonWidth);
    add(DMS_SETTINGS, kSettingsButtonWidth);
    return n;
}

// The layout is rebuilt from the record on each call, so a change to barButtons or clientRect
// takes effect at once.
tagDlgMouseState BarHitTest(const tagDlgInfo& info, POINT point) {
    BarButtonRect buttons[kMaxBarButtons];
    const int n = BarButtonLayout(info, buttons);
    for (int i = n - 1; i >= 0; --i) // the settings button first, then leftwards
        if (PtInRect(&buttons[i].rect, point)) return buttons[i].state;
    return DMS_NONE;
}

BarButtonPicture BarButtonPictureOf(const tagDlgInfo& info, tagDlgMouseState button,
                                    tagDlgMouseState pressed) {
    const SkinSet& skin = Skin(info.skin);
    const bool down = pressed == button;
    // Each picture is a horizontal strip of frames, and srcX picks the frame. A held button shows
    // the frame one button width to the right.
    const int half = down ? kBarButtonWidth : 0;
    switch (button) {
    case DMS_SELECT_A:
        // A shows its second frame while held or while slot A (abSlot 0) is the active one. B does
        // the same for abSlot 1.
        return {skin.a, (down || info.abSlot == 0) ? kBarButtonWidth : 0, kBarButtonWidth};
    case DMS_COPY_AB:
        // Copy has four frames: held adds 24, and slot A active adds 48. For example, held with
        // abSlot 0 gives srcX 72.
        return {skin.copy, half + (info.abSlot == 0 ? 2 * kBarButtonWidth : 0), kBarButtonWidth};
    case DMS_SELECT_B:
        return {skin.b, (down || info.abSlot == 1) ? kBarButtonWidth : 0, kBarButtonWidth};
    case DMS_UNDO:
        return {skin.undo, half, kBarButtonWidth};
    case DMS_REDO:
        return {skin.redo, half, kBarButtonWidth};
    case DMS_OPEN:
        return {skin.open, half, kBarButtonWidth};
    case DMS_SAVE:
        return {skin.save, half, kBarButtonWidth};
    case DMS_HELP:
        return {skin.help, half, kBarButtonWidth};
    case DMS_SETTINGS:
        return {skin.settings, down ? kSettingsButtonWidth : 0, kSettingsButtonWidth};
    default:
        // States with no button get a null bitmap, which DrawBarButtons skips.
        return {nullptr, 0, 0};
    }
}

void DrawBarButtons(HDC dc, const tagDlgInfo& info, tagDlgMouseState pressed) {
    BarButtonRect buttons[kMaxBarButtons];
    const int n = BarButtonLayout(info, buttons);
    HDC source = CreateCompatibleDC(dc);
    if (!source) return;
    HGDIOBJ old = nullptr;
    for (int i = 0; i < n; ++i) {
        const BarButtonPicture picture = BarButtonPictureOf(info, buttons[i].state, pressed);
        if (!picture.bitmap) continue;
        HGDIOBJ previous = SelectObject(source, picture.bitmap);
        // Only the first SelectObject returns the memory DC's own bitmap; later ones return our
        // pictures. That first one is put back before DeleteDC.
        if (!old) old = previous;
        // Copies a cut picture.width wide and one bar tall, from row 0 of the strip.
        BitBlt(dc, buttons[i].rect.left, buttons[i].rect.top, picture.width, kBarHeight, source, picture.srcX,
               0, SRCCOPY);
    }
    if (old) SelectObject(source, old);
    DeleteDC(source);
}

namespace {

// `points` must not be empty. LineTo leaves out each segment's end pixel, and the caller's pen is
// put back afterwards.
void line(HDC dc, HPEN pen, std::initializer_list<POINT> points) {
    HGDIOBJ old = SelectObject(dc, pen);
    auto it = points.begin();
    MoveToEx(dc, it->x, it->y, nullptr);
    for (++it; it != points.end(); ++it)
        LineTo(dc, it->x, it->y);
    SelectObject(dc, old);
}

void drawPanel(HDC dc, const SkinSet& skin, const SkinColors& colours, const DlgPanel& panel,
               int textHeight) {
    const RECT& r = panel.rect;
    HPEN black = g_gdi.pens[kPenBlack];
    FillRect(dc, &r, skin.panelBrush);
    // Black on the outer top and left, light on the inner bottom and right, dark one pixel in on
    // the top and left.
    line(dc, black, {{r.left, r.bottom - 1}, {r.left, r.top}, {r.right, r.top}});
    line(dc, skin.lightPen, {{r.right - 1, r.top + 1}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}});
    line(dc, skin.darkPen, {{r.left + 1, r.bottom - 2}, {r.left + 1, r.top + 1}, {r.right - 1, r.top + 1}});
    if (!panel.title || !panel.title[0]) return;

    // The title box is textHeight + 2 pixels tall, across the panel's inner width.
    const RECT box{r.left + 1, r.top + 1, r.right - 2, r.top + 3 + textHeight};
    FillRect(dc, &box, skin.backgroundBrush);
    line(dc, skin.darkPen, {{box.right, box.top}, {box.right, box.bottom}, {box.left, box.bottom}});
    line(dc, skin.lightPen, {{box.left, box.bottom}, {box.left, box.top}, {box.right + 1, box.top}});
    line(dc, black, {{box.left, box.bottom + 1}, {box.right + 1, box.bottom + 1}});
    RECT text{box.left + 3, box.top + 2, box.right - 1, box.bottom - 1};
    SetTextColor(dc, colours.shadow);
    DrawTextW(dc, panel.title, -1, &text, DT_LEFT | DT_SINGLELINE);
    // The shadow is drawn first. The text is then drawn one pixel up and left, over it.
    OffsetRect(&text, -1, -1);
    SetTextColor(dc, colours.text);
    DrawTextW(dc, panel.title, -1, &text, DT_LEFT | DT_SINGLELINE);
}

} // namespace

extern "C" void WINAPI DrawDialog(HDC dc, tagDlgInfo* info) {
    if (!dc || !info) return;
    const SkinSet& skin = Skin(info->skin);
    const SkinColors& colours = SkinColor(info->skin);
    const RECT& c = info->clientRect;
    // RestoreDC undoes the font, background mode and text colour that the panel step selects.
    const int saved = SaveDC(dc);

    // 1-2. Background, patterns aligned to the client origin.
    SetBrushOrgEx(dc, 0, 0, nullptr);
    FillRect(dc, &c, skin.backgroundBrush);

    // 3. Inner bevel around the panel area.
    line(dc, g_gdi.pens[kPenBlack],
         {{c.left + 31, c.bottom - 23}, {c.right - 32, c.bottom - 23}, {c.right - 32, c.top - 1}});
    line(dc, skin.darkPen,
         {{c.left + 31, c.bottom - 24}, {c.right - 33, c.bottom - 24}, {c.right - 33, c.top}});
    line(dc, skin.lightPen, {{c.left + 31, c.bottom - 24}, {c.left + 31, c.top}, {c.right - 32, c.top}});

    // 4. Side strips.
    HBITMAP strip = LibraryBitmap(IDB_SIDE_STRIP);
    // Both side strips copy the same 287-pixel-tall piece from the bitmap's origin.
    BlitBitmap(dc, 0, 0, kSideStripWidth, 287, strip, 0, 0);
    BlitBitmap(dc, c.right - kSideStripWidth, 0, kSideStripWidth, 287, strip, 0, 0);

    // 5-6. Bar: name plate, tiles up to the buttons, end cap.
    const int barTop = c.bottom - kBarHeight;
    const int barEnd = BarButtonsLeft(*info);
    int x = c.left + kSideStripWidth;
    if (info->namePlate) {
        const SIZE plate = BitmapSize(info->namePlate);
        BlitBitmap(dc, x, barTop, plate.cx, kBarHeight, info->namePlate, 0, 0);
        x += plate.cx;
    }
    const SIZE tile = BitmapSize(skin.barTile);
    // Without the width check, a zero-width tile would never advance x. The last tile may run past
    // barEnd; the end cap and buttons drawn next cover that overrun.
    if (tile.cx > 0)
        for (; x < barEnd; x += tile.cx)
            BlitBitmap(dc, x, barTop, tile.cx, kBarHeight, skin.barTile, 0, 0);
    // The cap fills the last 5 pixels before the first button.
    BlitBitmap(dc, barEnd - 5, barTop, 5, kBarHeight, skin.endCap, 0, 0);

    // 7. Bar buttons.
    DrawBarButtons(dc, *info, info->mouseState);

    // 8. Group panels.
    if (info->panelCount > 0) {
        SelectObject(dc, g_gdi.controlFont);
        SetBkMode(dc, TRANSPARENT);
        TEXTMETRICW tm{};
        // The title box height comes from the control font's metrics.
        GetTextMetricsW(dc, &tm);
        const DlgPanel* panels = DlgInfoPanels(info);
        for (int i = 0; i < info->panelCount; ++i)
            drawPanel(dc, skin, colours, panels[i], tm.tmHeight);
    }
    RestoreDC(dc, saved);
}

// The press handlers call this to show a button down or up without repainting the whole frame.
extern "C" void WINAPI DialogRedawButtons(tagDlgInfo* info, tagDlgMouseState pressed) {
    if (!info) return;
    HWND editor = info->editorWindow;
    if (!editor || !IsWindow(editor)) return; // nothing to draw on once the editor is gone
    HDC dc = GetDC(editor);
    if (!dc) return;
    DrawBarButtons(dc, *info, pressed);
    ReleaseDC(editor, dc);
}
