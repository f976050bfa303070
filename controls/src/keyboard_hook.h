// The thread keyboard hook of the host's user-interface thread: keys to an open in-place edit,
// Tab inside the maker's own editor windows, Alt+letter to the control whose caption marks the
// letter inside the editor that holds the focus, keys of the focused library control, and the
// editor shortcuts, translated into editor commands for the editor window that contains the focus.
#pragma once

#include <windows.h>

// WH_KEYBOARD hook procedure; runs on the hooked thread inside its message retrieval.
LRESULT CALLBACK KeyboardHook(int code, WPARAM vkey, LPARAM keyData);

// Installs the hook for the thread that owns `hostWindow` (the calling thread when the window is
// not a window of this process); removes it.
void InstallKeyboardHook(HWND hostWindow);
void RemoveKeyboardHook();
