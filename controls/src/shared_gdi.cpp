/*
 * Owns the process-wide GDI objects of the controls. CreateSharedGdi makes the shared pictures,
 * pens, brushes, fonts and cursors, and CreateSkins makes the four skins' bitmaps, pattern brushes
 * and pens. Getters hand out these handles by resource id or skin index. DestroySharedGdi deletes
 * what was created and nulls the handles. Bitmaps must exist before the pattern brushes made from
 * them, and skin 0 before the skins that borrow its copy picture.
 */
#include "shared_gdi.h"

#include <initializer_list>

#include "resource_ids.h"

SharedGdi g_gdi{};

// Rows are indexed by skin number, the same index that buildSkin and Skin use; buildSkin makes
// each skin's light and dark pens from its row.
const SkinColors kSkinColors[4] = {
    {RGB(64, 96, 255), RGB(0, 0, 96), RGB(0, 255, 255), RGB(0, 128, 128)},  // SKIN_AZURE
    {RGB(255, 64, 64), RGB(96, 0, 0), RGB(255, 185, 70), RGB(128, 92, 35)}, // SKIN_RED
    {RGB(128, 128, 128), RGB(0, 0, 0), RGB(255, 255, 0), RGB(128, 128, 0)}, // SKIN_GREY
    {RGB(0, 224, 0), RGB(0, 96, 0), RGB(203, 255, 129), RGB(80, 111, 5)},   // SKIN_GREEN
};

namespace {

// LibraryBitmap finds an id by its position here, and g_singleBitmaps holds the loaded handle at
// the same position.
const int kSingleBitmapIds[] = {
    IDB_SIDE_STRIP,
    IDB_VALUE_BOX,
    IDB_VU_UNITS,
    IDB_VU_BACKGROUND,
    IDB_VU_OVER,
    IDB_VU_TENS,
    IDB_VU_BAR,
    IDB_METER_BACKGROUND,
    IDB_METER_BAR,
    IDB_LEDS,
    IDB_KNOB,
    IDB_KNOB_DISABLED,
    IDB_KNOB_RIGHT,
    IDB_KNOB_RIGHT_DIM,
    IDB_KNOB_LEFT,
    IDB_KNOB_LEFT_DIM,
    IDB_SPIN_UP,
    IDB_SPIN_DOWN,
    IDB_PLOT_BACKGROUND,
    IDB_PLOT_SHADOW_CORNER,
    IDB_PLOT_SHADOW_TOP,
    IDB_PLOT_SHADOW_LEFT,
    IDB_INFO_PICTURE,
};
constexpr int kSingleBitmapCount = sizeof(kSingleBitmapIds) / sizeof(kSingleBitmapIds[0]);
HBITMAP g_singleBitmaps[kSingleBitmapCount];

HBITMAP loadBitmap(HINSTANCE module, int id) {
    return LoadBitmapW(module, MAKEINTRESOURCEW(id));
}

// A missing bitmap gives a null brush instead of a failed call. The brush and its bitmap are
// separate objects, and each is deleted on its own by freeSkin or DestroySharedGdi.
HBRUSH patternBrush(HBITMAP bitmap) {
    return bitmap ? CreatePatternBrush(bitmap) : nullptr;
}

// Nulls the handle after deleting it, so a second destroy pass finds null and does nothing.
template <class T> void deleteObject(T& handle) {
    if (handle) DeleteObject(handle);
    handle = nullptr;
}

void buildSkin(HINSTANCE module, int s, SkinSet& skin) {
    // Each skin has a block of 100 ids; for example, skin 2 reads its background from
    // IDB_SKIN_BASE + 200 + SKIN_BMP_BACKGROUND.
    const int base = IDB_SKIN_BASE + 100 * s;
    const SkinColors& colours = kSkinColors[s];
    skin.backgroundBitmap = loadBitmap(module, base + SKIN_BMP_BACKGROUND);
    skin.backgroundBrush = patternBrush(skin.backgroundBitmap);
    skin.panelBitmap = loadBitmap(module, base + SKIN_BMP_PANEL);
    skin.panelBrush = patternBrush(skin.panelBitmap);
    skin.barTile = loadBitmap(module, base + SKIN_BMP_BAR_TILE);
    skin.settings = loadBitmap(module, base + SKIN_BMP_SETTINGS);
    skin.endCap = loadBitmap(module, base + SKIN_BMP_END_CAP);
    skin.a = loadBitmap(module, base + SKIN_BMP_A);
    skin.b = loadBitmap(module, base + SKIN_BMP_B);
    skin.undo = loadBitmap(module, base + SKIN_BMP_UNDO);
    skin.redo = loadBitmap(module, base + SKIN_BMP_REDO);
    skin.open = loadBitmap(module, base + SKIN_BMP_OPEN);
    skin.save = loadBitmap(module, base + SKIN_BMP_SAVE);
    skin.help = loadBitmap(module, base + SKIN_BMP_HELP);
    skin.copy = loadBitmap(module, base + SKIN_BMP_COPY);
    // copyOwned records whether this skin loaded its copy picture itself. A picture borrowed from
    // skin 0 is never deleted by freeSkin, and skin 0 must already be built, which the ascending
    // loop in CreateSkins ensures.
    skin.copyOwned = skin.copy != nullptr;
    if (!skin.copy && s > 0) skin.copy = g_gdi.skins[0].copy; // a skin without its own copy picture
    skin.lightPen = CreatePen(PS_SOLID, 1, colours.light);
    skin.darkPen = CreatePen(PS_SOLID, 1, colours.dark);
    skin.faceBitmap = loadBitmap(module, base + SKIN_BMP_FACE);
    skin.faceBrush = patternBrush(skin.faceBitmap);
    skin.selectedFaceBitmap = loadBitmap(module, base + SKIN_BMP_SELECTED_FACE);
    skin.selectedFaceBrush = patternBrush(skin.selectedFaceBitmap);
}

void freeSkin(SkinSet& skin) {
    deleteObject(skin.backgroundBrush);
    deleteObject(skin.panelBrush);
    deleteObject(skin.faceBrush);
    deleteObject(skin.selectedFaceBrush);
    deleteObject(skin.backgroundBitmap);
    deleteObject(skin.panelBitmap);
    deleteObject(skin.faceBitmap);
    deleteObject(skin.selectedFaceBitmap);
    for (HBITMAP* b : {&skin.barTile, &skin.settings, &skin.endCap, &skin.a, &skin.b, &skin.undo, &skin.redo,
                       &skin.open, &skin.save, &skin.help})
        deleteObject(*b);
    if (skin.copyOwned) deleteObject(skin.copy);
    skin.copy = nullptr;
    skin.copyOwned = false;
    deleteObject(skin.lightPen);
    deleteObject(skin.darkPen);
}

} // namespace

const SkinSet& Skin(int index) {
    return g_gdi.skins[ValidSkin(index)];
}
const SkinColors& SkinColor(int index) {
    return kSkinColors[ValidSkin(index)];
}

// Uses a linear search of the table; an id not in it, or a picture that failed to load, gives
// null.
HBITMAP LibraryBitmap(int id) {
    for (int i = 0; i < kSingleBitmapCount; ++i)
        if (kSingleBitmapIds[i] == id) return g_singleBitmaps[i];
    return nullptr;
}

HCURSOR LibraryCursor(int id) {
    // Ids outside the cursor range give null. The rest index cursors by their offset from
    // IDC_ZEPH_POINT, the order in which CreateSharedGdi loads them.
    if (id < IDC_ZEPH_POINT || id > IDC_ZEPH_DRAG) return nullptr;
    return g_gdi.cursors[id - IDC_ZEPH_POINT];
}

void CreateSharedGdi(HINSTANCE module) {
    // The single pictures.
    for (int i = 0; i < kSingleBitmapCount; ++i)
        g_singleBitmaps[i] = loadBitmap(module, kSingleBitmapIds[i]);

    // Pens, solid brushes, pattern brushes and fonts.
    struct PenSpec {
        int style, width;
        COLORREF colour;
    };
    // A pen's position in this table is its index into g_gdi.pens: solid and dotted pairs of
    // white, grey, black, cyan and teal, then one red pen of width 2.
    const PenSpec pens[kPenCount] = {
        {PS_SOLID, 1, RGB(255, 255, 255)},
        {PS_DOT, 1, RGB(255, 255, 255)},
        {PS_SOLID, 1, kGrey},
        {PS_DOT, 1, kGrey},
        {PS_SOLID, 1, RGB(0, 0, 0)},
        {PS_DOT, 1, RGB(0, 0, 0)},
        {PS_SOLID, 1, RGB(0, 255, 255)},
        {PS_DOT, 1, RGB(0, 255, 255)},
        {PS_SOLID, 1, RGB(0, 128, 128)},
        {PS_DOT, 1, RGB(0, 128, 128)},
        {PS_SOLID, 2, RGB(255, 0, 0)},
    };
    for (int i = 0; i < kPenCount; ++i)
        g_gdi.pens[i] = CreatePen(pens[i].style, pens[i].width, pens[i].colour);
    const COLORREF brushes[kBrushCount] = {RGB(255, 255, 255), RGB(0, 0, 0),     RGB(96, 96, 96),
                                           RGB(0, 255, 255),   RGB(0, 128, 128), RGB(255, 0, 0),
                                           RGB(128, 0, 0)};
    for (int i = 0; i < kBrushCount; ++i)
        g_gdi.brushes[i] = CreateSolidBrush(brushes[i]);
    // These lookups need the single pictures loaded above, since the pattern brushes take their
    // tiles from them.
    g_gdi.valueBoxBrush = patternBrush(LibraryBitmap(IDB_VALUE_BOX));
    g_gdi.plotBrush = patternBrush(LibraryBitmap(IDB_PLOT_BACKGROUND));
    g_gdi.plotShadowBrush[0] = patternBrush(LibraryBitmap(IDB_PLOT_SHADOW_CORNER));
    g_gdi.plotShadowBrush[1] = patternBrush(LibraryBitmap(IDB_PLOT_SHADOW_TOP));
    g_gdi.plotShadowBrush[2] = patternBrush(LibraryBitmap(IDB_PLOT_SHADOW_LEFT));
    // A negative height asks for a character height of 13 logical units; the narrow font also
    // fixes the average character width at 5.
    g_gdi.controlFont =
        CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"MS Sans Serif");
    g_gdi.narrowFont =
        CreateFontW(-13, 5, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Arial");

    // Cursors (resources of the module; never destroyed).
    for (int i = 0; i < 3; ++i)
        g_gdi.cursors[i] = LoadCursorW(module, MAKEINTRESOURCEW(IDC_ZEPH_POINT + i));
}

void CreateSkins(HINSTANCE module) {
    for (int s = 0; s < 4; ++s)
        buildSkin(module, s, g_gdi.skins[s]);
}

void DestroySharedGdi() {
    // Skins are freed in reverse, so skin 0, which lends its copy picture, goes last.
    for (int s = 3; s >= 0; --s)
        freeSkin(g_gdi.skins[s]);
    for (HPEN& pen : g_gdi.pens)
        deleteObject(pen);
    for (HBRUSH& brush : g_gdi.brushes)
        deleteObject(brush);
    deleteObject(g_gdi.valueBoxBrush);
    deleteObject(g_gdi.plotBrush);
    for (HBRUSH& brush : g_gdi.plotShadowBrush)
        deleteObject(brush);
    deleteObject(g_gdi.controlFont);
    deleteObject(g_gdi.narrowFont);
    // The single pictures are deleted after the pattern brushes made from them.
    for (HBITMAP& bitmap : g_singleBitmaps)
        deleteObject(bitmap);
    for (HCURSOR& cursor : g_gdi.cursors)
        cursor = nullptr;
}

SIZE BitmapSize(HBITMAP bitmap) {
    BITMAP info{};
    // A null or non-bitmap handle gives a size of 0 by 0.
    if (!bitmap || !GetObjectW(bitmap, sizeof(info), &info)) return SIZE{0, 0};
    return SIZE{info.bmWidth, info.bmHeight};
}

void BlitBitmap(HDC dc, int x, int y, int width, int height, HBITMAP bitmap, int srcX, int srcY, DWORD rop) {
    if (!bitmap || width <= 0 || height <= 0) return;
    HDC source = CreateCompatibleDC(dc);
    if (!source) return;
    HGDIOBJ old = SelectObject(source, bitmap);
    BitBlt(dc, x, y, width, height, source, srcX, srcY, rop);
    // The previous bitmap is put back before DeleteDC, so the shared bitmap leaves the memory DC
    // and can be selected elsewhere.
    SelectObject(source, old);
    DeleteDC(source);
}
