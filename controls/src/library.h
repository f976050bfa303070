// Process-wide state of the control library and its start-up and shut-down sequences. All of it
// lives on the host's user-interface thread (attach and detach under the loader lock); nothing
// here is locked.
#pragma once

#include <windows.h>

#include "zeph_ctrl.h"
#include "zeph_ctrl_seams.h"

struct LibraryState {
    HINSTANCE module = nullptr;
    ZephCtrlState counts{};        // use count, hook users, hook handle, shortcut switch
    HACCEL accelerators[3]{};      // tables 110 (VST), 111 (this system's editors), 112 (help only)
    WNDPROC editWndProc = nullptr; // the system EDIT class's window procedure
    int editWndExtra = 0;          // ... and its window extra bytes
};

extern LibraryState g_library;

// Start-up and shut-down of the library (the entry point's process attach and detach).
// `freeLibrary` is true for an unload by FreeLibrary, false at process exit.
void LibraryAttach(HINSTANCE module);
void LibraryDetach(bool freeLibrary);

// The one path for the library's own message boxes (internal failures).
int LibraryMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);

// The seam table (defaults: the real platform calls).
ZephCtrlSeams& Seams();

// Registry key of the library-wide values.
constexpr const wchar_t* kGlobalsKey = L"Software\\pernitode\\Globals";
