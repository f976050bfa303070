/*
 * Resolves the help file path and topic for editor pages and passes each request to a replaceable
 * viewer function. HelpConfigOf turns the descriptor into a registry key, file name and context
 * base. ReadHelpPath combines the registry folder with the file name. PageHelpCall chooses between
 * the page topic, a control popup and quitting. The two Show functions send requests only after a
 * path has been found.
 */
#include "help/help.h"

#include <atomic>
#include <cstring>
#include <cwchar>

#include "plugin_descriptor.h"

namespace {

BOOL systemWinHelp(HWND window, const wchar_t* path, UINT command, ULONG_PTR data) {
    return WinHelpW(window, path, command, data);
}

// Atomic so that a test can swap the viewer while pages call it from other threads.
std::atomic<WinHelpHandler> g_winHelp{&systemWinHelp};

// Help files of one series share a registry key; the vocoder's short file name is the odd one.
struct SeriesOfFile {
    const char* file;
    const wchar_t* series;
};
constexpr SeriesOfFile kSeries[] = {
    {"ZephLine.HLP", L"ZephLine"},
    {"AmbrLine.HLP", L"AmbrotLine"},
    {"AmbrotLine.HLP", L"AmbrotLine"},
    {"PyrelLine.HLP", L"PyrelLine"},
};

bool listed(const HelpPopup* popups, int controlId) {
    if (!popups || controlId == 0) return false;
    // The zero row ends the table, which is why a control id of 0 is rejected before the loop
    // rather than matched.
    for (const HelpPopup* row = popups; row->controlId != 0; ++row) {
        if (row->controlId == controlId) return true;
    }
    return false;
}

} // namespace

HelpConfig HelpConfigOf(const PluginDescriptor& plugin) {
    HelpConfig config;
    config.contextBase = plugin.helpBase;
    const char* file = plugin.helpFile ? plugin.helpFile : "";
    // Capped one character short of helpFile, so the zero-initialised array stays terminated.
    // Bytes are widened one by one, not converted through a code page.
    const size_t fileChars = strnlen(file, sizeof config.helpFile / sizeof(wchar_t) - 1);
    for (size_t i = 0; i < fileChars; ++i)
        config.helpFile[i] = static_cast<unsigned char>(file[i]);

    const wchar_t* series = nullptr;
    for (const SeriesOfFile& s : kSeries) {
        // The comparison is case-sensitive and on the whole file name.
        if (strcmp(s.file, file) == 0) series = s.series;
    }
    wchar_t stem[32] = {};
    if (!series) {
        // Another series: its key is the file name without the extension.
        for (size_t i = 0; i < fileChars && file[i] != '.'; ++i)
            stem[i] = static_cast<unsigned char>(file[i]);
        series = stem;
    }
    swprintf(config.registryKey, sizeof config.registryKey / sizeof(wchar_t), L"Software\\pernitode\\%ls",
             series);
    return config;
}

bool ReadHelpPath(const HelpConfig& config, wchar_t* path) {
    if (!path) return false;
    path[0] = 0;
    HKEY key = nullptr;
    if (RegOpenKeyExW(config.root, config.registryKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    // One character more than a path may hold: a folder that fills it is already too long.
    wchar_t folder[kHelpPathChars + 1] = {};
    DWORD type = 0;
    // One character of folder is kept back from the read, so the buffer always ends in at least
    // one zero.
    DWORD bytes = sizeof folder - sizeof(wchar_t);
    const LONG rc =
        RegQueryValueExW(key, L"HelpDir", nullptr, &type, reinterpret_cast<BYTE*>(folder), &bytes);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || type != REG_SZ) return false;
    // The stored string need not be terminated.
    const size_t folderChars = wcsnlen(folder, bytes / sizeof(wchar_t));
    const size_t fileChars = wcsnlen(config.helpFile, sizeof config.helpFile / sizeof(wchar_t));
    // The terminator counts too. With kHelpPathChars 260, a 250-character folder and a
    // 12-character file need 263 and are refused.
    if (folderChars + fileChars + 1 > kHelpPathChars) return false;
    wmemcpy(path, folder, folderChars);
    wmemcpy(path + folderChars, config.helpFile, fileChars);
    path[folderChars + fileChars] = 0;
    return true;
}

HelpCall PageHelpCall(const HelpConfig& config, HWND window, const HELPINFO* info, const HelpPopup* popups,
                      int pageOffset) {
    if (!info) return {window, HELP_QUIT, 0};
    // Only help on a window whose control is in the table gets a popup. Any other request,
    // including a menu request, gets the page topic.
    if (info->iContextType == HELPINFO_WINDOW && listed(popups, info->iCtrlId))
        return {static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(popups)};
    return {window, HELP_CONTEXT, static_cast<ULONG_PTR>(config.contextBase + pageOffset)};
}

bool ShowPageHelp(const HelpConfig& config, HWND window, const HELPINFO* info, const HelpPopup* popups,
                  int pageOffset) {
    wchar_t path[kHelpPathChars];
    if (!ReadHelpPath(config, path)) return false;
    const HelpCall call = PageHelpCall(config, window, info, popups, pageOffset);
    CallWinHelp(call.window, path, call.command, call.data);
    return true;
}

bool ShowHelpContext(const HelpConfig& config, HWND window, int pageOffset) {
    wchar_t path[kHelpPathChars];
    if (!ReadHelpPath(config, path)) return false;
    CallWinHelp(window, path, HELP_CONTEXT, static_cast<ULONG_PTR>(config.contextBase + pageOffset));
    return true;
}

WinHelpHandler SetWinHelpHandler(WinHelpHandler handler) {
    // nullptr puts the system viewer back, so g_winHelp never holds a null function.
    return g_winHelp.exchange(handler ? handler : &systemWinHelp);
}

BOOL CallWinHelp(HWND window, const wchar_t* path, UINT command, ULONG_PTR data) {
    return g_winHelp.load()(window, path, command, data);
}
