#include "keyboard_hook.h"

#include <cwchar>
#include <cwctype>
#include <vector>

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

constexpr LPARAM kAltDownBit = 1 << 29;

bool isEditorText(const wchar_t* text) {
    return wcscmp(text, ZEPH_EDITOR_TEXT) == 0 || wcscmp(text, ZEPH_EDITOR_TEXT_VST) == 0;
}

// The editor window (its text names one) that is or holds `window`, or null.
HWND editorAround(HWND window) {
    for (HWND w = window; w && ownThread(w); w = GetParent(w)) {
        wchar_t text[64] = {};
        GetWindowTextW(w, text, 64);
        if (isEditorText(text)) return w;
    }
    return nullptr;
}

// The letter that `text` marks with '&' ("&&" is a plain ampersand), upper case; 0 for none.
wchar_t mnemonicOf(const wchar_t* text) {
    for (const wchar_t* c = text; *c; ++c) {
        if (*c != L'&') continue;
        if (c[1] == L'&') {
            ++c;
            continue;
        }
        return static_cast<wchar_t>(towupper(c[1]));
    }
    return 0;
}

bool takesFocus(HWND window) {
    return IsWindowVisible(window) && IsWindowEnabled(window) &&
           (GetWindowLongW(window, GWL_STYLE) & WS_TABSTOP);
}

// A caption that only names the control after it: a "STATIC" row (hidden while the page has no
// additional labels) or a library label.
bool namesTheNext(HWND window) {
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    return _wcsicmp(className, L"STATIC") == 0 || wcscmp(className, ZEPHCTRL_LABEL) == 0;
}

// Alt+letter inside an editor: as the dialog manager does for a dialog's captions, the focus goes
// to the next control after the focused one, in creation order and round, whose caption marks the
// letter, or to the control after a label that marks it. The pages' captions are on their library
// controls and on hidden labels, which the dialog manager would skip. True when the focus moved.
bool focusMnemonic(HWND focus, wchar_t letter) {
    HWND editor = editorAround(focus);
    if (!editor) return false;
    std::vector<HWND> children;
    for (HWND c = GetWindow(editor, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        children.push_back(c);
    size_t start = 0; // after the child that holds the focus
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i] == focus || IsChild(children[i], focus)) start = i + 1;
    for (size_t n = 0; n < children.size(); ++n) {
        const size_t i = (start + n) % children.size();
        wchar_t text[64] = {};
        GetWindowTextW(children[i], text, 64);
        if (mnemonicOf(text) != letter) continue;
        HWND target = nullptr;
        if (namesTheNext(children[i])) {
            for (size_t j = i + 1; j < children.size() && !target; ++j)
                if (takesFocus(children[j])) target = children[j];
        } else if (takesFocus(children[i])) {
            target = children[i];
        }
        if (!target) continue;
        SetFocus(target);
        return true;
    }
    return false;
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

    // Alt+letter (not AltGr, which is Ctrl+Alt) moves to the caption's control. The key is consumed,
    // so no character message beeps or picks a host menu; the system's default handling still sees
    // it, as the window's own would have, so that Alt's release does not enter the menu mode.
    const bool letterKey = (vkey >= 'A' && vkey <= 'Z') || (vkey >= '0' && vkey <= '9');
    if (letterKey && (keyData & kAltDownBit) && GetKeyState(VK_CONTROL) >= 0 && focus && ownThread(focus) &&
        focusMnemonic(focus, static_cast<wchar_t>(vkey))) {
        DefWindowProcW(focus, WM_SYSKEYDOWN, vkey, keyData);
        return 1;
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
