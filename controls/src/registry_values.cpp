/*
 * Builds the plug-in's registry path and reads, writes and parses REG_DWORD settings. On any
 * failure the readers return the caller's fallback, so callers need no error path.
 */
#include "registry_values.h"

#include <cerrno>
#include <climits>
#include <cwchar>
#include <cwctype>

std::wstring PluginKeyPath(const tagDlgInfo& info) {
    std::wstring path = L"Software\\pernitode\\";
    // The loop stops at the array's size as well as at the terminator, so a name that fills the
    // array stops at its end. Widening through unsigned char maps bytes above 127 to U+0080–U+00FF
    // rather than to negative values.
    for (size_t i = 0; i < sizeof(info.registryName) && info.registryName[i]; ++i)
        path += static_cast<wchar_t>(static_cast<unsigned char>(info.registryName[i]));
    return path;
}

DWORD ReadDword(HKEY key, const wchar_t* value, DWORD fallback) {
    if (!key) return fallback;
    DWORD type = 0, data = 0, size = sizeof(data);
    if (RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) != ERROR_SUCCESS)
        return fallback;
    if (type != REG_DWORD || size != sizeof(DWORD)) return fallback;
    return data;
}

DWORD ReadDword(HKEY root, const wchar_t* subkey, const wchar_t* value, DWORD fallback) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subkey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return fallback;
    const DWORD data = ReadDword(key, value, fallback);
    RegCloseKey(key);
    return data;
}

void WriteDword(HKEY key, const wchar_t* value, DWORD data) {
    if (key) RegSetValueExW(key, value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof(data));
}

bool ParseLatency(const wchar_t* text, DWORD* value) {
    if (!text) return false;
    const wchar_t* p = text;
    while (std::iswspace(*p))
        ++p;
    // A sign is refused here because wcstoull would accept "-5" and return its negation as a huge
    // value. An all-blank text also ends here.
    if (*p == L'-' || !*p) return false;
    wchar_t* end = nullptr;
    errno = 0;
    const unsigned long long parsed = std::wcstoull(p, &end, 0);
    if (end == p || errno == ERANGE) return false;
    while (std::iswspace(*end))
        ++end;
    if (*end) return false;
    if (parsed > static_cast<unsigned long long>(INT_MAX)) return false;
    *value = static_cast<DWORD>(parsed);
    return true;
}
