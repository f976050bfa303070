// The drawing objects every control, the frame and the dialogs share: four skins, pens, brushes,
// fonts, cursors and pictures. Built once when the library is loaded, freed when it is unloaded,
// read-only in between. A missing resource leaves a null handle that simply draws nothing.
#pragma once

#include <windows.h>

struct SkinColors {
    COLORREF light;  // bevel highlight; disabled button text
    COLORREF dark;   // bevel shade; disabled button-text shadow
    COLORREF text;   // captions, titles, enabled button text
    COLORREF shadow; // the text's copy one pixel right and down
};

extern const SkinColors kSkinColors[4];

struct SkinSet {
    HBITMAP backgroundBitmap, panelBitmap, faceBitmap, selectedFaceBitmap; // pattern sources
    HBRUSH backgroundBrush;                     // editor background, panel title boxes
    HBRUSH panelBrush;                          // panel fill, background of every control
    HBRUSH faceBrush;                           // push-button face, normal look
    HBRUSH selectedFaceBrush;                   // push-button face, selected (latched) look
    HBITMAP barTile;                            // 32x22
    HBITMAP settings;                           // 198x22: released, pressed
    HBITMAP endCap;                             // 5x22
    HBITMAP a, b, undo, redo, open, save, help; // 48x22: up, down
    HBITMAP copy;                               // 96x22: B current up/pressed, A current up/pressed
    bool copyOwned;                             // false when `copy` is skin 0's picture (not deleted twice)
    HPEN lightPen, darkPen;
};

enum SharedPen {
    kPenWhite,
    kPenWhiteDotted,
    kPenGrey,
    kPenGreyDotted,
    kPenBlack,
    kPenBlackDotted,
    kPenCyan,
    kPenCyanDotted,
    kPenTeal,
    kPenTealDotted,
    kPenRed2,
    kPenCount
};
enum SharedBrush {
    kBrushWhite,
    kBrushBlack,
    kBrushGrey,
    kBrushCyan,
    kBrushTeal,
    kBrushRed,
    kBrushDarkRed,
    kBrushCount
};

constexpr COLORREF kGrey = RGB(96, 96, 96);

struct SharedGdi {
    SkinSet skins[4];
    HFONT controlFont;  // "MS Sans Serif", -13
    HFONT narrowFont;   // "Arial", -13, width 5
    HCURSOR cursors[3]; // 1000, 1001, 1002
    HPEN pens[kPenCount];
    HBRUSH brushes[kBrushCount];
    HBRUSH valueBoxBrush;      // pattern of 140
    HBRUSH plotBrush;          // pattern of 1209: background of the plot and meter classes
    HBRUSH plotShadowBrush[3]; // patterns of 1210 (corner), 1211 (top), 1212 (left)
};

extern SharedGdi g_gdi;

// The skin of an index; an index outside 0..3 reads as skin 0.
const SkinSet& Skin(int index);
const SkinColors& SkinColor(int index);
inline int ValidSkin(int index) {
    return index >= 0 && index < 4 ? index : 0;
}

// A single picture of the library by its resource id (139, 140, 189-197, 1200-1213); null for any
// other id.
HBITMAP LibraryBitmap(int id);
// Cursor 1000, 1001 or 1002.
HCURSOR LibraryCursor(int id);

// At attach, first of all: the library's pictures, pens, brushes, fonts and cursors.
void CreateSharedGdi(HINSTANCE module);
// At attach, after the window classes and the accelerator tables: the four skins.
void CreateSkins(HINSTANCE module);
// At detach: every pen, brush, font and bitmap.
void DestroySharedGdi();

// Copies a (srcX, srcY, width, height) cut of `bitmap` to (x, y) of `dc` with `rop`.
void BlitBitmap(HDC dc, int x, int y, int width, int height, HBITMAP bitmap, int srcX, int srcY,
                DWORD rop = SRCCOPY);
SIZE BitmapSize(HBITMAP bitmap);
