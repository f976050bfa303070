/*
 * Builds the plug-in's key path, opens that key under HKEY_CURRENT_USER for query only, and reads
 * the six MIDI values as DWORDs, each defaulting to 0. When the path does not fit or the key
 * cannot be opened, ReadMidiSettings returns default settings, whose automation and output flags
 * are false, so neither port is wanted.
 */
#include "midi/midi_settings.h"

#include <cwchar>

bool PluginRegistryPath(const wchar_t* pluginName, wchar_t* path, size_t capacity) {
    static const wchar_t kRoot[] = L"Software\\pernitode\\";
    if (!pluginName || !path || capacity == 0) return false;
    const size_t rootChars = wcslen(kRoot);
    const size_t nameChars = wcslen(pluginName);
    // The +1 reserves the terminator, so a joined path of exactly `capacity` characters is refused
    // rather than left unterminated.
    if (rootChars + nameChars + 1 > capacity) return false;
    wmemcpy(path, kRoot, rootChars);
    wmemcpy(path + rootChars, pluginName, nameChars);
    path[rootChars + nameChars] = 0;
    return true;
}

DWORD ReadRegistryDword(HKEY key, const wchar_t* valueName, DWORD fallback) {
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    // A value longer than 4 bytes makes the query fail, and a shorter or non-DWORD value fails the
    // type or size test; both give `fallback`.
    if (RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return fallback;
    return value;
}

MidiSettings ReadMidiSettings(const wchar_t* pluginName) {
    MidiSettings s;
    wchar_t path[MAX_PATH];
    HKEY key = nullptr;
    if (!PluginRegistryPath(pluginName, path, MAX_PATH) ||
        RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return s;
    auto value = [key](const wchar_t* name) { return static_cast<int>(ReadRegistryDword(key, name, 0)); };
    s.automation = value(L"MIDI-Automation") != 0;
    s.output = value(L"MIDI-Output") != 0;
    s.inDevice = value(L"MIDI-In Device");
    s.inChannel = value(L"MIDI-In Channel");
    s.outDevice = value(L"MIDI-Out Device");
    s.outChannel = value(L"MIDI-Out Channel");
    RegCloseKey(key);
    return s;
}
