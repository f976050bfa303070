// The registry values of the settings dialog and the keyboard hook (all REG_DWORD under
// HKEY_CURRENT_USER), and the plain parsing they need.
#pragma once

#include <windows.h>
#include <string>

#include "zeph_ctrl.h"

// "Software\pernitode\" + registryName, which is read up to its terminator or its 20th character.
std::wstring PluginKeyPath(const tagDlgInfo& info);

// A REG_DWORD value; `fallback` when the key or value is missing, or the value is not a REG_DWORD
// of four bytes.
DWORD ReadDword(HKEY key, const wchar_t* value, DWORD fallback);
DWORD ReadDword(HKEY root, const wchar_t* subkey, const wchar_t* value, DWORD fallback);
void WriteDword(HKEY key, const wchar_t* value, DWORD data);

// A latency text: one integer in C notation (decimal, 0x hexadecimal, 0 octal), optionally
// surrounded by blanks, from 0 to INT_MAX; false for anything else ("abc", "12abc", "-5", an
// overflowing number, an empty text).
bool ParseLatency(const wchar_t* text, DWORD* value);
