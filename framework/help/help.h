// Help for the editor pages: the help file's path from the registry, the page topic, context
// popups for single controls, and closing the help window. The viewer is reached only through
// the replaceable WinHelp function below (a headless test records the calls).
#pragma once

#include <windows.h>
#include <cstddef>

struct PluginDescriptor;

// A help path holds at most this many characters, terminator included.
constexpr size_t kHelpPathChars = MAX_PATH;

struct HelpConfig {
    HKEY root = HKEY_LOCAL_MACHINE;
    wchar_t registryKey[64] = {}; // "Software\pernitode\ZephLine", holds the REG_SZ "HelpDir"
    wchar_t helpFile[32] = {};    // "ZephLine.HLP", appended to the folder as it is stored
    int contextBase = 0;          // topic of page 1; page 2 is base + 1
};

// The plug-in's help file, its series key and its context base.
HelpConfig HelpConfigOf(const PluginDescriptor& plugin);

// One row of a page's popup table: a control and its popup topic. A table ends with a row whose
// control id is 0; it is handed to the viewer as it is (pairs of 32-bit ids).
struct HelpPopup {
    int controlId;
    int contextId;
};
static_assert(sizeof(HelpPopup) == 2 * sizeof(DWORD), "the viewer reads the table as DWORD pairs");

// "HelpDir" followed directly by the file name (the stored folder ends with a backslash) into
// `path` (kHelpPathChars). False, with `path` empty, when the key or a REG_SZ value cannot be
// read or the result does not fit.
bool ReadHelpPath(const HelpConfig& config, wchar_t* path);

// What one help request asks the viewer for.
struct HelpCall {
    HWND window;
    UINT command;
    ULONG_PTR data;
};

// The request for WM_HELP on a page: without `info`, HELP_QUIT; with it, the page topic
// (HELP_CONTEXT, base + pageOffset), or for a control listed in `popups` the control's popup
// (HELP_WM_HELP with the table, on the control's window).
HelpCall PageHelpCall(const HelpConfig& config, HWND window, const HELPINFO* info, const HelpPopup* popups,
                      int pageOffset);

// Reads the help path and asks the viewer for PageHelpCall's request. False, and nothing asked,
// when no help is registered.
bool ShowPageHelp(const HelpConfig& config, HWND window, const HELPINFO* info, const HelpPopup* popups,
                  int pageOffset);
// HELP_CONTEXT with base + pageOffset (the help bar button and command).
bool ShowHelpContext(const HelpConfig& config, HWND window, int pageOffset);

// The viewer: WinHelpW unless replaced. Installs `handler` (nullptr restores WinHelpW) and returns
// the previous one. Any thread.
using WinHelpHandler = BOOL (*)(HWND window, const wchar_t* path, UINT command, ULONG_PTR data);
WinHelpHandler SetWinHelpHandler(WinHelpHandler handler);
BOOL CallWinHelp(HWND window, const wchar_t* path, UINT command, ULONG_PTR data);
