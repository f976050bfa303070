// Start-up of the control library: window classes, resources, skins, use counts and the keyboard
// hook, the frame record's layout as the library sees it, and the control base's conventions.
#include <gtest/gtest.h>

#include "ctrl_test_support.h"

using namespace ctrltest;

namespace {

// Per class: the exact expected class styles, and whether the background brush paints bitmap 1209.
// It also records whether WM_GETDLGCODE answers exactly DLGC_WANTARROWS, and whether WS_TABSTOP
// survives creation.
struct ClassRow {
    const wchar_t* name;
    UINT styles;
    bool plotBackground;
    bool wantsArrows;
    bool keepsTabStop;
};

// One row per registered control class. The registration test and the control-base test both walk
// this table.
const ClassRow kClasses[] = {
    {L"zephctrl_FADER", CS_GLOBALCLASS | CS_PARENTDC | CS_DBLCLKS, false, true, true},
    {L"zephctrl_BUTTON", CS_GLOBALCLASS | CS_PARENTDC, false, false, true},
    {L"zephctrl_BUTTONROW", CS_GLOBALCLASS | CS_PARENTDC, false, true, true},
    {L"zephctrl_PLATE", CS_GLOBALCLASS | CS_PARENTDC, false, false, true},
    {L"zephctrl_LABEL", CS_GLOBALCLASS | CS_PARENTDC, false, false, false},
    {L"zephctrl_PLOT", CS_GLOBALCLASS | CS_PARENTDC | CS_DBLCLKS, true, false, true},
    {L"zephctrl_GRAPHPLOT", CS_GLOBALCLASS | CS_PARENTDC, true, false, true},
    {L"zephctrl_FREQPLOT", CS_GLOBALCLASS | CS_PARENTDC, true, false, true},
    {L"zephctrl_METER", CS_GLOBALCLASS | CS_PARENTDC, true, false, false},
    {L"zephctrl_VUMETER", CS_GLOBALCLASS | CS_PARENTDC, true, false, false},
    {L"zephctrl_REDUCMETER", CS_GLOBALCLASS | CS_PARENTDC, true, false, false},
    {L"zephctrl_LED", CS_GLOBALCLASS | CS_PARENTDC, false, false, false},
};

// Truncates each wide character to a char, which keeps ASCII names readable in failure messages.
std::string narrow(const wchar_t* text) {
    std::string out;
    for (; *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

// True when `brush` paints exactly the tiled pattern of `bitmap` (8x8) over 16x16 pixels.
bool paintsPattern(HBRUSH brush, HBITMAP bitmap) {
    // Fills a 16x16 canvas with the brush and compares every pixel with the 8x8 bitmap at (x % 8,
    // y % 8). This checks that the pattern repeats across both tiles in both directions.
    Canvas painted(16, 16), expected(8, 8);
    RECT all{0, 0, 16, 16};
    // Setting the brush origin to 0,0 makes the tile start at pixel 0; any other origin would
    // shift the pattern against the expected one.
    SetBrushOrgEx(painted.dc(), 0, 0, nullptr);
    FillRect(painted.dc(), &all, brush);
    expected.Blit(bitmap, 0, 0, 8, 8, 0, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (painted.At(x, y) != expected.At(x % 8, y % 8)) return false;
    return true;
}

TEST(Startup, RegistersEveryControlClassWithItsStylesAndBackground) {
    HMODULE library = Library();
    ASSERT_NE(library, nullptr);
    // Plot and meter classes are expected to erase with this 8x8 pattern.
    HBITMAP plotPattern = LoadBitmapW(library, MAKEINTRESOURCEW(1209));
    ASSERT_NE(plotPattern, nullptr);
    WNDPROC commonProc = nullptr;
    for (const ClassRow& row : kClasses) {
        const std::string name = narrow(row.name);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        // Classes are looked up under the library's module, the instance they are registered with.
        ASSERT_TRUE(GetClassInfoExW(library, row.name, &wc)) << "case " << name;
        EXPECT_EQ(wc.style, row.styles) << "case " << name;
        EXPECT_EQ(wc.cbClsExtra, 0) << "case " << name;
        EXPECT_EQ(wc.cbWndExtra, 0) << "case " << name;
        EXPECT_EQ(wc.hCursor, nullptr) << "case " << name;
        EXPECT_EQ(wc.hIcon, nullptr) << "case " << name;
        // The first class's procedure becomes the reference, and each later class must match it.
        if (!commonProc) commonProc = wc.lpfnWndProc;
        EXPECT_EQ(wc.lpfnWndProc, commonProc) << "case " << name << ": one window procedure for every class";
        if (row.plotBackground) {
            EXPECT_TRUE(paintsPattern(wc.hbrBackground, plotPattern)) << "case " << name;
        } else {
            // Classes without the plot background use the stock null brush, so the class brush
            // erases nothing.
            EXPECT_EQ(wc.hbrBackground, GetStockObject(NULL_BRUSH)) << "case " << name;
        }
    }
    DeleteObject(plotPattern);

    WNDCLASSEXW edit{};
    edit.cbSize = sizeof(edit);
    // The system EDIT class is the reference for the library's two edit classes.
    ASSERT_TRUE(GetClassInfoExW(nullptr, L"EDIT", &edit));
    for (const wchar_t* name : {L"zephctrl_FADEREDIT", L"zephctrl_PLATEEDIT"}) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        ASSERT_TRUE(GetClassInfoExW(library, name, &wc)) << "case " << narrow(name);
        EXPECT_EQ(wc.style, edit.style) << "case " << narrow(name);
        // Each edit class must have exactly one LONG_PTR of window bytes more than EDIT.
        EXPECT_EQ(wc.cbWndExtra, edit.cbWndExtra + static_cast<int>(sizeof(LONG_PTR)))
            << "case " << narrow(name);
        EXPECT_EQ(wc.hCursor, edit.hCursor) << "case " << narrow(name);
    }
}

TEST(Startup, EveryPictureLoadsWithItsSize) {
    struct Picture {
        int id, width, height;
    };
    // Each entry is a bitmap ID with its expected width and height.
    std::vector<Picture> pictures = {
        {139, 31, 284}, {140, 8, 8},    {189, 110, 19}, {190, 56, 207}, {192, 56, 23},    {193, 110, 19},
        {194, 15, 180}, {195, 40, 231}, {196, 15, 210}, {197, 105, 15}, {1200, 23, 32},   {1201, 23, 32},
        {1202, 14, 32}, {1203, 14, 32}, {1204, 14, 32}, {1205, 14, 32}, {1206, 7, 7},     {1207, 7, 7},
        {1209, 8, 8},   {1210, 8, 8},   {1211, 8, 8},   {1212, 8, 8},   {1213, 245, 109},
    };
    // Adds four skins with bases 2000, 2100, 2200 and 2300. Each skin has IDs base+0 through
    // base+14 with fixed sizes: four 8x8 tiles, then the 22-pixel-high strips.
    for (int s = 0; s < 4; ++s) {
        const int b = 2000 + 100 * s;
        for (int i = 0; i < 4; ++i)
            pictures.push_back({b + i, 8, 8});
        pictures.push_back({b + 4, 32, 22});
        pictures.push_back({b + 5, 198, 22});
        pictures.push_back({b + 6, 5, 22});
        for (int i = 7; i <= 13; ++i)
            pictures.push_back({b + i, 48, 22});
        pictures.push_back({b + 14, 96, 22});
    }
    for (const Picture& p : pictures) {
        HBITMAP bitmap = LoadBitmapW(Library(), MAKEINTRESOURCEW(p.id));
        ASSERT_NE(bitmap, nullptr) << "case bitmap " << p.id;
        const SIZE size = BitmapSize(bitmap);
        EXPECT_EQ(size.cx, p.width) << "case bitmap " << p.id;
        EXPECT_EQ(size.cy, p.height) << "case bitmap " << p.id;
        DeleteObject(bitmap);
    }
    for (int id : {1000, 1001, 1002}) {
        HCURSOR cursor = LoadCursorW(Library(), MAKEINTRESOURCEW(id));
        EXPECT_NE(cursor, nullptr) << "case cursor " << id;
        ICONINFO info{};
        // GetIconInfo creates mask and colour bitmaps that the caller owns, hence the deletes
        // below. fIcon FALSE confirms each resource is a cursor.
        ASSERT_TRUE(GetIconInfo(cursor, &info)) << "case cursor " << id;
        EXPECT_FALSE(info.fIcon) << "case cursor " << id;
        if (info.hbmMask) DeleteObject(info.hbmMask);
        if (info.hbmColor) DeleteObject(info.hbmColor);
    }
    struct Text {
        int id;
        const wchar_t* text;
    };
    for (const Text& t : {Text{1, L"Open Effect-Program"}, Text{2, L"Save Effect-Program"},
                          Text{3, L"Effect-Program ( *.fxp )"}}) {
        wchar_t buffer[64] = {};
        // The buffer is zeroed first, so a missing string leaves it empty and the comparison
        // fails.
        LoadStringW(Library(), t.id, buffer, 64);
        EXPECT_STREQ(buffer, t.text) << "case string " << t.id;
    }
    // Only checks that the dialog templates exist, not their contents.
    for (int id : {198, 132})
        EXPECT_NE(FindResourceW(Library(), MAKEINTRESOURCEW(id), RT_DIALOG), nullptr) << "case dialog " << id;
}

TEST(Startup, ShortcutTablesHoldTheEditorCommands) {
    struct Entry {
        WORD key, command;
    };
    // Entries are listed in the order CopyAcceleratorTableW returns them, and they are compared
    // index by index.
    const std::vector<Entry> vst = {{'C', IDM_COPY},   {'I', IDM_SETTINGS}, {'V', IDM_PASTE},
                                    {VK_F1, IDM_HELP}, {'Y', IDM_REDO},     {'Z', IDM_UNDO}};
    const std::vector<Entry> editor = {{'A', IDM_SELECT_A}, {'B', IDM_SELECT_B}, {'C', IDM_COPY},
                                       {'I', IDM_SETTINGS}, {'O', IDM_OPEN},     {'S', IDM_SAVE},
                                       {'T', IDM_COPY_AB},  {'V', IDM_PASTE},    {VK_F1, IDM_HELP},
                                       {'Y', IDM_REDO},     {'Z', IDM_UNDO}};
    const std::vector<Entry> help = {{VK_F1, IDM_HELP}};
    struct Table {
        int id;
        const std::vector<Entry>* entries;
    };
    for (const Table& table : {Table{110, &vst}, Table{111, &editor}, Table{112, &help}}) {
        HACCEL handle = LoadAcceleratorsW(Library(), MAKEINTRESOURCEW(table.id));
        ASSERT_NE(handle, nullptr) << "case table " << table.id;
        ACCEL entries[32];
        // 32 slots is more than the largest table (11 entries), so a count above that would show
        // as a mismatch.
        const int n = CopyAcceleratorTableW(handle, entries, 32);
        ASSERT_EQ(n, static_cast<int>(table.entries->size())) << "case table " << table.id;
        for (int i = 0; i < n; ++i) {
            // Every entry, including F1, must be a virtual key with Ctrl and neither Shift nor
            // Alt.
            EXPECT_EQ(entries[i].fVirt & (FVIRTKEY | FCONTROL | FSHIFT | FALT), FVIRTKEY | FCONTROL)
                << "case table " << table.id << " entry " << i;
            EXPECT_EQ(entries[i].key, (*table.entries)[i].key) << "case table " << table.id << " entry " << i;
            EXPECT_EQ(entries[i].cmd, (*table.entries)[i].command)
                << "case table " << table.id << " entry " << i;
        }
    }
}

TEST(Startup, LibraryAndPluginSideSeeTheSameRecordLayout) {
    // The probe is found by ordinal only; casting through void* converts the FARPROC to the
    // probe's type.
    auto probe = reinterpret_cast<ZephCtrlLayoutProc>(
        reinterpret_cast<void*>(GetProcAddress(Library(), MAKEINTRESOURCEA(kZephCtrlLayoutOrdinal))));
    ASSERT_NE(probe, nullptr);
    size_t offsets[14] = {};
    // The probe fills the first 14 slots and must report 14.
    ASSERT_EQ(probe(offsets, 14), 14);
    // Same order as the probe fills them: eleven field offsets, then the record size, the panel
    // size and the panel title offset.
    const size_t mine[14] = {
        offsetof(tagDlgInfo, skin),
        offsetof(tagDlgInfo, panelCount),
        offsetof(tagDlgInfo, clientRect),
        offsetof(tagDlgInfo, editorWindow),
        offsetof(tagDlgInfo, pluginInstance),
        offsetof(tagDlgInfo, namePlate),
        offsetof(tagDlgInfo, mouseState),
        offsetof(tagDlgInfo, barButtons),
        offsetof(tagDlgInfo, options),
        offsetof(tagDlgInfo, abSlot),
        offsetof(tagDlgInfo, registryName),
        sizeof(tagDlgInfo),
        sizeof(DlgPanel),
        offsetof(DlgPanel, title),
    };
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(offsets[i], mine[i]) << "case entry " << i;
    // Expects 80 bytes plus 24 per panel, so 152 for three panels.
    EXPECT_EQ(DlgInfoBytes(3), 80u + 3 * 24u);
}

TEST(Startup, NamedExportsAreExactlyThePublishedOnes) {
    const char* names[] = {"ZephInitialize",   "ZephUninitialize", "ControlKeyDown", "DrawDialog",
                           "DialogMouseDown",  "DialogMouseMove",  "DialogMouseUp",  "DialogRedawButtons",
                           "DialogOpen",       "DialogSave",       "DialogSettings", "DialogInfo",
                           "FaderEditKeyDown", "PlateEditKeyDown"};
    for (const char* name : names)
        EXPECT_NE(GetProcAddress(Library(), name), nullptr) << "case " << name;
    // The export directory names nothing else.
    auto base = reinterpret_cast<const BYTE*>(Library());
    // Walks from the module base through the DOS header's e_lfanew to the NT headers, then to the
    // export directory.
    auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    auto nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    auto exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
    // NumberOfNames counts only named exports. The ordinal-only layout probe must therefore carry
    // no name for this to equal the 14 listed.
    EXPECT_EQ(exports->NumberOfNames, sizeof(names) / sizeof(names[0]));
}

// ---- use counts and the hook ----------------------------------------------------------------------

class UseCounts : public ::testing::Test {
protected:
    void SetUp() override {
        // Both counts must start at zero, so every count checked below comes from this test's own
        // calls.
        seams = Seams();
        ASSERT_NE(seams, nullptr);
        ASSERT_EQ(seams->state->useCount, 0);
        ASSERT_EQ(seams->state->hookUsers, 0);
    }
    void TearDown() override {
        // Hook users are released first with TRUE, and any remaining plain uses with FALSE. Each
        // TRUE call also lowers useCount, as the test below shows.
        while (seams && seams->state->hookUsers > 0)
            ZephUninitialize(TRUE);
        while (seams && seams->state->useCount > 0)
            ZephUninitialize(FALSE);
    }
    ZephCtrlSeams* seams = nullptr;
    GlobalsGuard globals;
};

TEST_F(UseCounts, OneHookForTwoPagesRemovedWithTheLast) {
    RecordingWindow host(L"host");
    // Two plain initialisations raise the use count but install no hook.
    ZephInitialize(FALSE, nullptr);
    ZephInitialize(FALSE, nullptr);
    EXPECT_EQ(seams->state->useCount, 2);
    EXPECT_EQ(seams->state->keyboardHook, nullptr) << "case without hook request";
    // The first caller asking for the hook installs it on the calling thread.
    ZephInitialize(TRUE, host.hwnd());
    const HHOOK hook = seams->state->keyboardHook;
    ASSERT_NE(hook, nullptr);
    EXPECT_EQ(seams->state->hookThread, GetCurrentThreadId());
    ZephInitialize(TRUE, host.hwnd());
    EXPECT_EQ(seams->state->keyboardHook, hook) << "case second page: same hook";
    EXPECT_EQ(seams->state->hookUsers, 2);
    // Four uses in all: two plain and two hook pages, since each TRUE call counts in both.
    EXPECT_EQ(seams->state->useCount, 4);
    ZephUninitialize(TRUE);
    EXPECT_EQ(seams->state->keyboardHook, hook) << "case first page closed";
    ZephUninitialize(TRUE);
    EXPECT_EQ(seams->state->keyboardHook, nullptr) << "case last page closed";
    // UnhookWindowsHookEx fails on a handle already removed, which shows the library unhooked it.
    EXPECT_FALSE(UnhookWindowsHookEx(hook)) << "the hook is really gone";
    ZephUninitialize(FALSE);
    ZephUninitialize(FALSE);
    EXPECT_EQ(seams->state->useCount, 0);
    // Unbalanced calls leave the counts at zero.
    ZephUninitialize(TRUE);
    ZephUninitialize(FALSE);
    EXPECT_EQ(seams->state->useCount, 0);
    EXPECT_EQ(seams->state->hookUsers, 0);
    ZephInitialize(TRUE, host.hwnd());
    EXPECT_NE(seams->state->keyboardHook, nullptr) << "case a new first page installs again";
    ZephUninitialize(TRUE);
    EXPECT_EQ(seams->state->keyboardHook, nullptr);
}

TEST_F(UseCounts, ShortcutSwitchIsReadByTheFirstHookUser) {
    const wchar_t* globalsKey = L"Software\\pernitode\\Globals";
    struct Case {
        const char* name;
        int stored; // -1 missing, -2 a string, else the DWORD
        BOOL expected;
    };
    // Only a stored DWORD of 0 turns shortcuts off. A missing value, any other DWORD, or a value
    // of the wrong type reads as TRUE.
    for (const Case& c : {Case{"missing", -1, TRUE}, Case{"zero", 0, FALSE}, Case{"one", 1, TRUE},
                          Case{"seven", 7, TRUE}, Case{"wrong type", -2, TRUE}}) {
        // The value is deleted first, so each case starts from a missing value.
        RegDeleteKeyValueW(HKEY_CURRENT_USER, globalsKey, L"UseShortcuts");
        if (c.stored >= 0) WriteUserDword(globalsKey, L"UseShortcuts", static_cast<DWORD>(c.stored));
        if (c.stored == -2) WriteUserString(globalsKey, L"UseShortcuts", L"0");
        ZephInitialize(TRUE, nullptr);
        EXPECT_EQ(seams->state->useShortcuts, c.expected) << "case " << c.name;
        // Writes the opposite value before a second hook user arrives. The unchanged result shows
        // the switch is read only when the hook user count goes from 0 to 1.
        WriteUserDword(globalsKey, L"UseShortcuts", c.expected ? 0 : 1);
        ZephInitialize(TRUE, nullptr);
        EXPECT_EQ(seams->state->useShortcuts, c.expected)
            << "case " << c.name << ": a second page reads nothing";
        // Two releases bring the hook users back to zero, so the next case is again a first user.
        ZephUninitialize(TRUE);
        ZephUninitialize(TRUE);
    }
}

// ---- control base -------------------------------------------------------------------------------

TEST(ControlBase, WindowsOfEveryClassFollowTheCommonConventions) {
    RecordingWindow parent(L"parent");
    for (const ClassRow& row : kClasses) {
        const std::string name = narrow(row.name);
        // Every control is created with WS_TABSTOP; classes whose row says otherwise must strip
        // it.
        HWND control =
            CreateWindowExW(0, row.name, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 60, 40,
                            parent.hwnd(), reinterpret_cast<HMENU>(1000), GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(control, nullptr) << "case " << name;
        EXPECT_EQ((GetWindowLongW(control, GWL_STYLE) & WS_TABSTOP) != 0, row.keepsTabStop)
            << "case " << name;
        // Only classes that want arrow keys answer exactly DLGC_WANTARROWS.
        EXPECT_EQ(SendMessageW(control, WM_GETDLGCODE, 0, 0) == DLGC_WANTARROWS, row.wantsArrows)
            << "case " << name;
        EXPECT_EQ(SendMessageW(control, CTLM_SETSKIN, 0, SKIN_GREEN), 0) << "case " << name;

        // A key the control does not use goes on to the parent.
        parent.Clear();
        // 'Q' is used by no control, so exactly one WM_KEYDOWN with the same key must reach the
        // parent.
        SendMessageW(control, WM_KEYDOWN, 'Q', 1);
        ASSERT_EQ(parent.messages.size(), 1u) << "case " << name;
        EXPECT_EQ(parent.messages[0].message, static_cast<UINT>(WM_KEYDOWN)) << "case " << name;
        EXPECT_EQ(parent.messages[0].wParam, static_cast<WPARAM>('Q')) << "case " << name;

        // Renders into a given device context; the plot and meter classes erase with their pattern.
        Canvas canvas(60, 40, RGB(1, 2, 3));
        EXPECT_EQ(SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()),
                               PRF_CLIENT | PRF_ERASEBKGND),
                  0)
            << "case " << name;
        // Refilled so that the erase check starts from the known colour again. Only
        // plot-background classes are then compared with the first 8x8 tile of bitmap 1209.
        canvas.Fill(RGB(1, 2, 3));
        SendMessageW(control, WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas.dc()), 0);
        if (row.plotBackground) {
            HBITMAP pattern = LoadBitmapW(Library(), MAKEINTRESOURCEW(1209));
            EXPECT_EQ(CountDifferences(canvas, 0, 0, pattern, 0, 0, 8, 8), 0) << "case " << name;
            DeleteObject(pattern);
        }
        EXPECT_TRUE(DestroyWindow(control)) << "case " << name;
    }
}

TEST(ControlBase, KeyHandlersAnswerOnlyForTheirOwnWindows) {
    RecordingWindow parent(L"parent");
    // A foreign window whose user data holds something that is not a control object.
    HWND foreign =
        CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, parent.hwnd(), nullptr, nullptr, nullptr);
    // The user data is set to 0x10, which is not a control object; the handlers must return FALSE
    // for this window.
    SetWindowLongPtrW(foreign, GWLP_USERDATA, 0x10);
    EXPECT_FALSE(ControlKeyDown(foreign, VK_SPACE, 1));
    EXPECT_FALSE(FaderEditKeyDown(foreign, VK_RETURN, 1));
    EXPECT_FALSE(PlateEditKeyDown(foreign, VK_RETURN, 1));
    EXPECT_FALSE(ControlKeyDown(nullptr, VK_SPACE, 1));
    // A handle value that names no window must also be refused.
    EXPECT_FALSE(ControlKeyDown(reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234)), VK_SPACE, 1));
    // A library control that does not use the key.
    HWND button = CreateWindowExW(0, L"zephctrl_BUTTON", L"", WS_CHILD, 0, 0, 10, 10, parent.hwnd(), nullptr,
                                  nullptr, nullptr);
    EXPECT_FALSE(ControlKeyDown(button, 'Q', 1));
    // An edit window of the library's class without an edit object.
    HWND edit = CreateWindowExW(0, L"zephctrl_FADEREDIT", L"", WS_CHILD, 0, 0, 10, 10, parent.hwnd(), nullptr,
                                Library(), nullptr);
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(FaderEditKeyDown(edit, VK_RETURN, 1));
    // A window of the fader edit class must be refused by the plate edit handler.
    EXPECT_FALSE(PlateEditKeyDown(edit, VK_RETURN, 1)) << "a fader edit is not a plate edit";
    DestroyWindow(edit);
    DestroyWindow(button);
    DestroyWindow(foreign);
}

} // namespace
