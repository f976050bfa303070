// Entry point, start-up and shut-down of the library, the use counts, and the seams.
#include "library.h"

#include <cwchar>

#include <windows.h>
#include <mmsystem.h>

#include "keyboard_hook.h"
#include "registry_values.h"
#include "resource_ids.h"
#include "shared_gdi.h"
#include "window_classes.h"

// Process-wide state; LibraryAttach resets it to its defaults before it sets the module, the
// accelerator tables and the counts.
LibraryState g_library;

namespace {

// Replacement for MessageBoxW that resetSeams picks when ZEPH_CTRL_MESSAGEBOX reads "record": it
// shows nothing and answers IDOK, while LibraryMessageBox still records the count, text and
// caption.
int WINAPI recordOnlyMessageBox(HWND, const wchar_t*, const wchar_t*, UINT) {
    return IDOK;
}

UINT WINAPI systemMidiInCount() {
    return midiInGetNumDevs();
}
UINT WINAPI systemMidiOutCount() {
    return midiOutGetNumDevs();
}

// A device's name from its capabilities (MIDIINCAPSW or MIDIOUTCAPSW), cut to capacity - 1.
template <class Caps>
BOOL systemMidiName(MMRESULT(WINAPI* getCaps)(UINT_PTR, Caps*, UINT), UINT device, wchar_t* name,
                    int capacity) {
    Caps caps{};
    // A capacity of zero or less returns FALSE before the buffer is touched, as does a
    // capabilities call that fails.
    if (capacity <= 0 || getCaps(device, &caps, sizeof(caps)) != MMSYSERR_NOERROR) return FALSE;
    // wcsncpy leaves a name that fills capacity - 1 characters unterminated, so the last slot is
    // always set; capacity 8 copies at most 7 characters and writes the terminator at index 7.
    wcsncpy(name, caps.szPname, static_cast<size_t>(capacity) - 1);
    name[capacity - 1] = L'\0';
    return TRUE;
}

BOOL WINAPI systemMidiInName(UINT device, wchar_t* name, int capacity) {
    return systemMidiName<MIDIINCAPSW>(midiInGetDevCapsW, device, name, capacity);
}

BOOL WINAPI systemMidiOutName(UINT device, wchar_t* name, int capacity) {
    return systemMidiName<MIDIOUTCAPSW>(midiOutGetDevCapsW, device, name, capacity);
}

// The table of replaceable platform calls; resetSeams fills it with the real ones.
ZephCtrlSeams g_seams;

void resetSeams() {
    // Clearing first also zeroes the message count and the recorded texts on every attach.
    g_seams = ZephCtrlSeams{};
    wchar_t mode[16] = {};
    // GetEnvironmentVariableW returns 0 when the variable is unset and 16 or more when the value
    // does not fit, so only 1 to 15 means `mode` holds the whole value.
    const DWORD n = GetEnvironmentVariableW(L"ZEPH_CTRL_MESSAGEBOX", mode, 16);
    g_seams.messageBox =
        (n > 0 && n < 16 && wcscmp(mode, L"record") == 0) ? recordOnlyMessageBox : MessageBoxW;
    g_seams.midiInCount = systemMidiInCount;
    g_seams.midiInName = systemMidiInName;
    g_seams.midiOutCount = systemMidiOutCount;
    g_seams.midiOutName = systemMidiOutName;
    g_seams.getOpenFileName = GetOpenFileNameW;
    g_seams.getSaveFileName = GetSaveFileNameW;
    // The table points at the live counts, so a reader of the seams sees the use count and hook
    // users as they change.
    g_seams.state = &g_library.counts;
}

} // namespace

ZephCtrlSeams& Seams() {
    return g_seams;
}

int LibraryMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
    // The count and texts are recorded even when the seam is null; null text or caption is kept as
    // an empty string, and they are cut to 127 and 63 characters.
    ++g_seams.messageBoxCount;
    wcsncpy(g_seams.lastMessageText, text ? text : L"", 127);
    g_seams.lastMessageText[127] = L'\0';
    wcsncpy(g_seams.lastMessageCaption, caption ? caption : L"", 63);
    g_seams.lastMessageCaption[63] = L'\0';
    return g_seams.messageBox ? g_seams.messageBox(owner, text, caption, type) : IDOK;
}

void LibraryAttach(HINSTANCE module) {
    // State is reset before resetSeams, which stores a pointer into g_library.counts.
    g_library = LibraryState{};
    g_library.module = module;
    resetSeams();
    CreateSharedGdi(module);
    RegisterWindowClasses(module);
    g_library.accelerators[0] = LoadAcceleratorsW(module, MAKEINTRESOURCEW(IDA_EDITOR_VST));
    g_library.accelerators[1] = LoadAcceleratorsW(module, MAKEINTRESOURCEW(IDA_EDITOR_DX));
    g_library.accelerators[2] = LoadAcceleratorsW(module, MAKEINTRESOURCEW(IDA_HELP_ONLY));
    CreateSkins(module);
}

void LibraryDetach(bool freeLibrary) {
    // A hook still installed when the library is unloaded would point into freed code. At process
    // exit the thread and its hook are going away anyway.
    if (freeLibrary) RemoveKeyboardHook();
    // Shared GDI objects go in both cases; window classes are unregistered only on a FreeLibrary
    // unload.
    DestroySharedGdi();
    if (freeLibrary) UnregisterWindowClasses(g_library.module);
}

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        LibraryAttach(module);
        break;
    case DLL_PROCESS_DETACH:
        // For DLL_PROCESS_DETACH, `reserved` is null on FreeLibrary and non-null at process
        // termination.
        LibraryDetach(reserved == nullptr);
        break;
    default:
        break;
    }
    // TRUE for every reason, so the attach never fails the load.
    return TRUE;
}

extern "C" void WINAPI ZephInitialize(BOOL installHook, HWND hostWindow) {
    // Every call counts as a use; only calls with installHook join the hook users.
    ++g_library.counts.useCount;
    if (!installHook) return;
    // Only the first hook user reads UseShortcuts (1 when absent) and installs the hook; later
    // ones only raise the count.
    if (g_library.counts.hookUsers++ == 0) {
        g_library.counts.useShortcuts = ReadDword(HKEY_CURRENT_USER, kGlobalsKey, L"UseShortcuts", 1) != 0;
        InstallKeyboardHook(hostWindow);
    }
}

extern "C" void WINAPI ZephUninitialize(BOOL hookUser) {
    // Unbalanced calls never drive the counts below zero.
    if (g_library.counts.useCount > 0) --g_library.counts.useCount;
    // The hook count drops only for hook users and never below zero.
    if (!hookUser || g_library.counts.hookUsers <= 0) return;
    // The hook is removed when the last hook user leaves.
    if (--g_library.counts.hookUsers == 0) RemoveKeyboardHook();
}

// Test seams, exported by ordinal only.
extern "C" ZephCtrlSeams* WINAPI ZephCtrlTestSeams() {
    return &g_seams;
}

// Copies up to `count` of the 14 offsets and sizes below and always returns 14; with count 0
// nothing is written, and count 5 fills the first five entries.
extern "C" int WINAPI ZephCtrlLayoutProbe(size_t* offsets, int count) {
    const size_t layout[] = {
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
    const int known = static_cast<int>(sizeof(layout) / sizeof(layout[0]));
    for (int i = 0; i < count && i < known; ++i)
        offsets[i] = layout[i];
    return known;
}
