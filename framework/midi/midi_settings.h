// The per-user MIDI settings of one plug-in, as the control library's settings dialog writes them
// under HKEY_CURRENT_USER "Software\pernitode\<plug-in name>" (list indexes; -1 for a list
// without a selection).
#pragma once

#include <windows.h>

struct MidiSettings {
    bool automation = false; // "MIDI-Automation": follow control changes
    bool output = false;     // "MIDI-Output": send control changes
    int inDevice = 0;        // "MIDI-In Device"
    int inChannel = 0;       // "MIDI-In Channel" 0..15
    int outDevice = 0;       // "MIDI-Out Device"
    int outChannel = 0;      // "MIDI-Out Channel" 0..15

    // A device below 0 or a channel outside 0..15 (the dialog's "no selection") leaves the port
    // closed.
    bool inputWanted() const { return automation && inDevice >= 0 && inChannel >= 0 && inChannel <= 15; }
    bool outputWanted() const { return output && outDevice >= 0 && outChannel >= 0 && outChannel <= 15; }
};

// Reads the six values; a missing key, a missing value or one that is not a 4-byte REG_DWORD
// reads as 0. Stored DWORDs are taken as signed (0xFFFFFFFF is -1).
MidiSettings ReadMidiSettings(const wchar_t* pluginName);

// One REG_DWORD of an open key; `fallback` when it is missing, of another type or size.
DWORD ReadRegistryDword(HKEY key, const wchar_t* valueName, DWORD fallback);

// "Software\pernitode\" + name into `path` (room for `capacity` characters); false when it does
// not fit or `name` is null.
bool PluginRegistryPath(const wchar_t* pluginName, wchar_t* path, size_t capacity);
