#include "keyboard_hook.h"

#include <cwchar>

#include "control_base.h"
#include "library.h"
#include "window_classes.h"

namespace {

constexpr LPARAM kMenuModeBit = 1 << 28;
constexpr LPARAM kTransitionBit = static_cast<LPARAM>(1u << 31);

struct EditorSearch {
    DWORD thread;
    bool found;
    HWND editor;
    HACCEL table;
};

bool ownThread(HWND window) {
    return GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId();
}

// Child-window enumeration callback of one search: the first window whose text names an editor.
// Windows of other threads are skipped, so the search never sends them a message.
BOOL CALLBACK FindEditorWindow(HWND window, LPARAM param) {
    EditorSearch& search = *reinterpret_cast<EditorSearch*>(param);
    if (GetWindowThreadProcessId(window, nullptr) != search.thread) return TRUE;
    wchar_t text[64] = {};
    GetWindowTextW(window, text, 64);
    int table;
    if (wcscmp(text, ZEPH_EDITOR_TEXT) == 0) {
        table = 1; // IDA_EDITOR_DX
    } else if (wcscmp(text, ZEPH_EDITOR_TEXT_VST) == 0) {
        table = 0; // IDA_EDITOR_VST
    } else {
        return TRUE;
    }
    if (!g_library.counts.useShortcuts) table = 2; // IDA_HELP_ONLY
    search.found = true;
    search.editor = window;
    search.table = g_library.accelerators[table];
    return FALSE;
}

} // namespace

LRESULT CALLBACK KeyboardHook(int code, WPARAM vkey, LPARAM keyData) {
    const auto passOn = [&] { return CallNextHookEx(g_library.counts.keyboardHook, code, vkey, keyData); };
    if (code < 0) return passOn();
    if ((keyData & kMenuModeBit) || LOWORD(keyData) != 1) return passOn();

    // An open in-place edit takes every key, key-ups too, with its character message.
    HWND focus = GetFocus();
    wchar_t className[64] = {};
    if (focus) GetClassNameW(focus, className, 64);
    if (focus && EditClassOf(focus) && ownThread(focus)) {
        MSG msg{};
        msg.hwnd = focus;
        msg.message = (keyData & kTransitionBit) ? WM_KEYUP : WM_KEYDOWN;
        msg.wParam = vkey;
        msg.lParam = keyData;
        SendMessageW(focus, msg.message, vkey, keyData);
        TranslateMessage(&msg);
        return 1;
    }
    if (keyData & kTransitionBit) return passOn();

    // Tab inside the maker's own editor windows moves the focus.
    if (vkey == VK_TAB) {
        HWND parent = focus ? GetParent(focus) : nullptr;
        className[0] = L'\0';
        if (parent) GetClassNameW(parent, className, 64);
        if (parent && wcsncmp(className, ZEPH_TAB_CLASS_PREFIX, 10) == 0) {
            PostMessageW(parent, WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0 ? 1 : 0, 0);
            return 0;
        }
    }

    // The focused library control may consume the key.
    if (focus && wcsncmp(className, L"zephctrl_", 9) == 0 &&
        ControlKeyDown(focus, static_cast<UINT>(vkey), keyData))
        return 1;

    // The shortcuts: the editor inside the nearest captioned window above the focus.
    HWND top = focus;
    while (top && !(GetWindowLongW(top, GWL_STYLE) & WS_CAPTION))
        top = GetParent(top);
    if (!top) return passOn();
    EditorSearch search{GetCurrentThreadId(), false, nullptr, nullptr};
    EnumChildWindows(top, FindEditorWindow, reinterpret_cast<LPARAM>(&search));
    if (!search.found || !search.table) return passOn();
    MSG msg{};
    msg.hwnd = focus;
    msg.message = WM_KEYDOWN;
    msg.wParam = vkey;
    msg.lParam = keyData;
    if (TranslateAcceleratorW(search.editor, search.table, &msg)) return 0; // the key still reaches the focus
    return passOn();
}

void InstallKeyboardHook(HWND hostWindow) {
    DWORD process = 0;
    DWORD thread = hostWindow ? GetWindowThreadProcessId(hostWindow, &process) : 0;
    if (!thread || process != GetCurrentProcessId()) thread = GetCurrentThreadId();
    g_library.counts.keyboardHook = SetWindowsHookExW(WH_KEYBOARD, KeyboardHook, nullptr, thread);
    g_library.counts.hookThread = g_library.counts.keyboardHook ? thread : 0;
}

void RemoveKeyboardHook() {
    if (g_library.counts.keyboardHook) UnhookWindowsHookEx(g_library.counts.keyboardHook);
    g_library.counts.keyboardHook = nullptr;
    g_library.counts.hookThread = 0;
}

extern "C" BOOL WINAPI ControlKeyDown(HWND control, UINT vkey, LPARAM keyData) {
    ControlBase* object = ControlFromWindow(control);
    if (!object || !ownThread(control)) return FALSE;
    return object->OnKeyDown(vkey, HIWORD(keyData), LOWORD(keyData)) ? TRUE : FALSE;
}
