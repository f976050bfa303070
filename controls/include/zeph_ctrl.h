// ZephCtrl.dll: the shared control library of the plug-ins' editors. One header for the library
// and the plug-ins: exports, the editor-frame record and its values, editor commands, frame
// messages, the library-wide control messages and the skins. Link with `ZephCtrl` (CMake target;
// the import library is libZephCtrl.dll.a).
//
// Texts crossing this interface are wide strings (UTF-16) unless a field says otherwise.
// Everything here runs on the host's user-interface thread.
#pragma once

#include <windows.h>
#include <cstddef>
#include <cstring>

#ifdef ZEPHCTRL_BUILD
#define ZEPHCTRL_API
#else
#define ZEPHCTRL_API __declspec(dllimport)
#endif

// ---- skins ----------------------------------------------------------------------------------------
enum { SKIN_AZURE = 0, SKIN_RED = 1, SKIN_GREY = 2, SKIN_GREEN = 3, SKIN_COUNT = 4 };

// ---- editor frame record -------------------------------------------------------------------------
// Optional bar buttons (tagDlgInfo::barButtons); the settings button is always present.
enum : BYTE { DLGB_HELP = 0x01, DLGB_FILE = 0x02, DLGB_UNDO = 0x04, DLGB_AB = 0x08 };
// Plug-in options (tagDlgInfo::options): meter column, MIDI.
enum : BYTE { DLGO_METER = 0x01, DLGO_MIDI = 0x02 };

// The bar button currently held down.
enum tagDlgMouseState : int {
    DMS_NONE = 0,
    DMS_SETTINGS = 1,
    DMS_HELP = 2,
    DMS_OPEN = 3,
    DMS_SAVE = 4,
    DMS_UNDO = 5,
    DMS_REDO = 6,
    DMS_SELECT_A = 7,
    DMS_SELECT_B = 8,
    DMS_COPY_AB = 9,
};

// One titled group panel of the frame. An empty (or null) title draws no title box.
struct DlgPanel {
    RECT rect;
    const wchar_t* title;
};

// The editor-frame record a page owns and passes to every frame function. Its byte layout crosses
// the library boundary: field order and integer widths are fixed, handles and pointers have their
// natural 64-bit width, and `panelCount` DlgPanel records follow the header directly (use
// DlgInfoPanels(); DlgInfoWithPanels<N> declares a record with room for N panels).
struct tagDlgInfo {
    int skin;                    // SKIN_*
    int panelCount;              // DlgPanel records after the header
    RECT clientRect;             // the editor's client area
    HWND editorWindow;           // owner of the library's dialogs; receives editor commands
    HINSTANCE pluginInstance;    // module of the plug-in (the info dialog shows its path, version)
    HBITMAP namePlate;           // the plug-in's name plate, 22 pixels high
    tagDlgMouseState mouseState; // written only by the library
    BYTE barButtons;             // DLGB_*
    BYTE options;                // DLGO_*
    int abSlot;                  // current program slot: 0 = A, 1 = B (kept up to date by the page)
    char registryName[20];       // ASCII, zero-terminated unless all 20 are used; key
                                 // "Software\pernitode\" + registryName under HKEY_CURRENT_USER
};

static_assert(sizeof(int) == 4 && sizeof(RECT) == 16, "32-bit ints");
static_assert(offsetof(tagDlgInfo, skin) == 0, "tagDlgInfo layout");
static_assert(offsetof(tagDlgInfo, panelCount) == 4, "tagDlgInfo layout");
static_assert(offsetof(tagDlgInfo, clientRect) == 8, "tagDlgInfo layout");
static_assert(offsetof(tagDlgInfo, editorWindow) == 24, "tagDlgInfo layout");
static_assert(offsetof(tagDlgInfo, pluginInstance) == 32, "tagDlgInfo layout");
static_assert(offsetof(tagDlgInfo, namePlate) == 40, "tagDlgInfo layout");
static_assert(offsetof(tagDlgInfo, mouseState) == 48, "tagDlgInfo layout");
static_assert(sizeof(tagDlgMouseState) == 4, "tagDlgInfo layout");
static_assert(offsetof(tagDlgInfo, barButtons) == 52, "tagDlgInfo layout");
static_assert(offsetof(tagDlgInfo, options) == 53, "tagDlgInfo layout");
static_assert(offsetof(tagDlgInfo, abSlot) == 56, "tagDlgInfo layout");
static_assert(offsetof(tagDlgInfo, registryName) == 60, "tagDlgInfo layout");
static_assert(sizeof(tagDlgInfo) == 80, "tagDlgInfo layout: panels start at 80");
static_assert(offsetof(DlgPanel, rect) == 0 && offsetof(DlgPanel, title) == 16, "DlgPanel layout");
static_assert(sizeof(DlgPanel) == 24 && alignof(DlgPanel) <= alignof(tagDlgInfo), "DlgPanel layout");

constexpr size_t kDlgInfoPanelsOffset = sizeof(tagDlgInfo);

inline DlgPanel* DlgInfoPanels(tagDlgInfo* info) {
    return reinterpret_cast<DlgPanel*>(reinterpret_cast<BYTE*>(info) + kDlgInfoPanelsOffset);
}
inline const DlgPanel* DlgInfoPanels(const tagDlgInfo* info) {
    return reinterpret_cast<const DlgPanel*>(reinterpret_cast<const BYTE*>(info) + kDlgInfoPanelsOffset);
}
// Bytes of a record with `panelCount` panels (for pages that allocate their copy).
constexpr size_t DlgInfoBytes(int panelCount) {
    return kDlgInfoPanelsOffset + sizeof(DlgPanel) * static_cast<size_t>(panelCount < 0 ? 0 : panelCount);
}

// A record with room for N panels, e.g. a page's constant template.
template <int N> struct DlgInfoWithPanels {
    tagDlgInfo info;
    DlgPanel panels[N];
    tagDlgInfo* get() { return &info; }
};
static_assert(offsetof(DlgInfoWithPanels<1>, panels) == kDlgInfoPanelsOffset, "panels follow the header");

// ---- editor commands (WM_COMMAND to the editor window, wParam = command | (1 << 16), lParam 0) ---
enum : WORD {
    IDM_COPY = 40001,
    IDM_PASTE = 40002,
    IDM_SELECT_A = 40003,
    IDM_SELECT_B = 40004,
    IDM_UNDO = 40005,
    IDM_REDO = 40006,
    IDM_OPEN = 40007,
    IDM_SAVE = 40008,
    IDM_SETTINGS = 40009,
    IDM_HELP = 40010,
    IDM_SETTINGS_CHANGED = 40011,
    IDM_COPY_AB = 40012,
};
// A page registers for outside-change notifications under this command id.
enum : WORD { ID_EDITOR_REFRESH = 32700 };

// ---- messages -----------------------------------------------------------------------------------
// Frame to editor window, sent: wParam = const wchar_t* path (zero-terminated, at most 259
// characters, valid during the call), lParam 0.
constexpr UINT DLGM_OPENPROGRAM = WM_USER + 4000; // 5024
constexpr UINT DLGM_SAVEPROGRAM = WM_USER + 4001; // 5025
// To any control: lParam = skin index; takes effect at the next repaint.
constexpr UINT CTLM_SETSKIN = WM_USER + 444; // 1468
// Posted by an in-place edit to its owner control: the low word of wParam names the edit, the high
// word is 1 when it closed with typed text (kept by the edit, read by its owner), else 0.
constexpr UINT CTLM_EDITDONE = WM_USER + 3001; // 4025

// Control messages are numbered per class from WM_USER + 1; notifications to the parent from
// WM_USER + 2001 + 100 * k (fader 3025, button 3125, button row 3225, plate 3325, plot 3425).
constexpr UINT kControlMessageBase = WM_USER + 1;
constexpr UINT FDN_FIRST = WM_USER + 2001; // 3025
constexpr UINT BTN_FIRST = WM_USER + 2101; // 3125
constexpr UINT BRN_FIRST = WM_USER + 2201; // 3225
constexpr UINT PLN_FIRST = WM_USER + 2301; // 3325
constexpr UINT PTN_FIRST = WM_USER + 2401; // 3425

// Window classes of the library (registered when the library is loaded).
#define ZEPHCTRL_FADER L"zephctrl_FADER"
#define ZEPHCTRL_BUTTON L"zephctrl_BUTTON"
#define ZEPHCTRL_BUTTONROW L"zephctrl_BUTTONROW"
#define ZEPHCTRL_PLATE L"zephctrl_PLATE"
#define ZEPHCTRL_LABEL L"zephctrl_LABEL"
#define ZEPHCTRL_PLOT L"zephctrl_PLOT"
#define ZEPHCTRL_GRAPHPLOT L"zephctrl_GRAPHPLOT"
#define ZEPHCTRL_FREQPLOT L"zephctrl_FREQPLOT"
#define ZEPHCTRL_METER L"zephctrl_METER"
#define ZEPHCTRL_VUMETER L"zephctrl_VUMETER"
#define ZEPHCTRL_REDUCMETER L"zephctrl_REDUCMETER"
#define ZEPHCTRL_LED L"zephctrl_LED"
#define ZEPHCTRL_FADEREDIT L"zephctrl_FADEREDIT"
#define ZEPHCTRL_PLATEEDIT L"zephctrl_PLATEEDIT"

// Window texts by which the keyboard handling finds an editor and picks its shortcut table.
#define ZEPH_EDITOR_TEXT L"pernitode_X"
#define ZEPH_EDITOR_TEXT_VST L"pernitode_VST"
// Inside windows whose class name starts with this, Tab moves the focus to the next control.
#define ZEPH_TAB_CLASS_PREFIX L"pernitode_"

// Floats travel as the raw bits of a 32-bit IEEE-754 value.
inline LPARAM ZephFloatToBits(float value) {
    UINT32 bits;
    static_assert(sizeof(bits) == sizeof(value), "32-bit float");
    memcpy(&bits, &value, sizeof(bits));
    return static_cast<LPARAM>(bits);
}
inline float ZephBitsToFloat(LPARAM bits) {
    UINT32 low = static_cast<UINT32>(bits);
    float value;
    memcpy(&value, &low, sizeof(value));
    return value;
}

// ---- exports ------------------------------------------------------------------------------------
extern "C" {
// Counts a page that uses the library. installHook: the first such caller reads "UseShortcuts"
// and installs the keyboard hook on the thread that owns hostWindow.
ZEPHCTRL_API void WINAPI ZephInitialize(BOOL installHook, HWND hostWindow);
// Balances ZephInitialize; the last hook user removes the hook. Extra calls are ignored.
ZEPHCTRL_API void WINAPI ZephUninitialize(BOOL hookUser);

// Runs the key handling of the library control `control` (a window of one of its classes);
// FALSE for any other window.
ZEPHCTRL_API BOOL WINAPI ControlKeyDown(HWND control, UINT vkey, LPARAM keyData);
// Enter / Escape handling of an in-place edit of a fader or a plate; FALSE for other windows.
ZEPHCTRL_API BOOL WINAPI FaderEditKeyDown(HWND control, UINT vkey, LPARAM keyData);
ZEPHCTRL_API BOOL WINAPI PlateEditKeyDown(HWND control, UINT vkey, LPARAM keyData);

// Frame: painting, bar-button presses (points in client coordinates), and the file dialogs.
ZEPHCTRL_API void WINAPI DrawDialog(HDC dc, tagDlgInfo* info);
ZEPHCTRL_API void WINAPI DialogMouseDown(POINT point, tagDlgInfo* info);
ZEPHCTRL_API void WINAPI DialogMouseMove(POINT point, tagDlgInfo* info);
ZEPHCTRL_API void WINAPI DialogMouseUp(POINT point, tagDlgInfo* info);
// Repaints only the bar buttons, `pressed` drawn down. (The name is the published one.)
ZEPHCTRL_API void WINAPI DialogRedawButtons(tagDlgInfo* info, tagDlgMouseState pressed);
// Open / save dialog for an effect-program file; on OK sends DLGM_OPENPROGRAM / DLGM_SAVEPROGRAM.
ZEPHCTRL_API void WINAPI DialogOpen(tagDlgInfo* info);
ZEPHCTRL_API void WINAPI DialogSave(tagDlgInfo* info);

// Modal settings and info dialogs owned by info->editorWindow.
ZEPHCTRL_API void WINAPI DialogSettings(tagDlgInfo* info);
ZEPHCTRL_API void WINAPI DialogInfo(tagDlgInfo* info);
}

#include "zeph_ctrl_controls.h"
