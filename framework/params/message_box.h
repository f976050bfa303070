// The one path by which the parameter object (and the framework's file operations) show a modal
// message box. The default is MessageBoxW; a headless test installs a recorder so that nothing
// blocks waiting for a click.
#pragma once

#include <windows.h>

// Same contract as MessageBoxW (owner, text, caption, MB_* style) -> IDOK etc.
using MessageBoxHandler = int (*)(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style);

// Installs `handler` (nullptr restores MessageBoxW) and returns the previous one. Any thread.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// Shows a message box through the installed handler. Any thread; blocks until it is answered.
int ShowMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style);
