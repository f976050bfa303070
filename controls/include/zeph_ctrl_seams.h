// Test seams of ZephCtrl.dll: what the library asks of the platform that a headless test must
// answer itself (message boxes, MIDI device names, the common file dialog), and a read-only view
// of its process-wide state. Reached through two exports by ordinal only, so the library's named
// exports stay those of its public header:
//
//   auto seams = reinterpret_cast<ZephCtrlSeamsProc>(GetProcAddress(dll, MAKEINTRESOURCEA(100)))();
//   auto probe = reinterpret_cast<ZephCtrlLayoutProc>(GetProcAddress(dll, MAKEINTRESOURCEA(101)));
//
// Every member has the real platform path as its default. Replace members only on the thread that
// uses the library, and put the defaults back when done.
#pragma once

#include <windows.h>
#include <commdlg.h>
#include <cstddef>

constexpr int kZephCtrlSeamsOrdinal = 100;
constexpr int kZephCtrlLayoutOrdinal = 101;

struct ZephCtrlState {
    int useCount;
    int hookUsers;
    HHOOK keyboardHook;
    DWORD hookThread;
    BOOL useShortcuts;
};

struct ZephCtrlSeams {
    // Every internal-failure message box of the library. Default: MessageBoxW, or, when the
    // process environment has ZEPH_CTRL_MESSAGEBOX=record (set before the library is loaded, so
    // that start-up failures are caught too), only the record below.
    int(WINAPI* messageBox)(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);
    int messageBoxCount; // boxes asked for since load, whatever handler answered them
    wchar_t lastMessageText[128];
    wchar_t lastMessageCaption[64];

    // MIDI port names for the settings dialog. Default: the multimedia system's devices.
    UINT(WINAPI* midiInCount)();
    BOOL(WINAPI* midiInName)(UINT device, wchar_t* name, int capacity);
    UINT(WINAPI* midiOutCount)();
    BOOL(WINAPI* midiOutName)(UINT device, wchar_t* name, int capacity);

    // The common file dialogs of DialogOpen / DialogSave. Default: GetOpenFileNameW /
    // GetSaveFileNameW.
    BOOL(WINAPI* getOpenFileName)(OPENFILENAMEW* request);
    BOOL(WINAPI* getSaveFileName)(OPENFILENAMEW* request);

    // Read-only state of the library.
    const ZephCtrlState* state;
};

using ZephCtrlSeamsProc = ZephCtrlSeams*(WINAPI*)();

// Fills offsets[0..count) with the library's own view of the tagDlgInfo layout, in this order:
// skin, panelCount, clientRect, editorWindow, pluginInstance, namePlate, mouseState, barButtons,
// options, abSlot, registryName, sizeof(tagDlgInfo), sizeof(DlgPanel), offsetof(DlgPanel, title).
// Returns the number of entries it knows (14).
using ZephCtrlLayoutProc = int(WINAPI*)(size_t* offsets, int count);
