// Reader and writer of a Windows private-profile (ini) file. Every call goes to the file itself,
// so what another writer changed in between is seen.
//
// Sections are read whole and split at the first "=", so lines without one (licence text, key
// paths listed for removal) keep their full text; the profile functions' key-name enumeration
// would drop them. Buffers grow until the whole section or value fits.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ini_lines.h"

namespace forms {

class IniFile {
public:
    // `path` should be absolute: the profile functions look for a bare or relative name in the
    // Windows folder.
    explicit IniFile(std::wstring path) : m_path(std::move(path)) {}

    const std::wstring& path() const { return m_path; }
    bool exists() const;

    // The lines of a section in file order; empty when the section or the file is missing.
    std::vector<IniLine> readSection(const std::wstring& section) const;
    // The value of `key`, `fallback` when the key is missing.
    std::wstring readString(const std::wstring& section, const std::wstring& key,
                            const std::wstring& fallback = std::wstring()) const;
    bool hasKey(const std::wstring& section, const std::wstring& key) const;
    // Writes (creating file and section when needed); false with GetLastError set on failure.
    bool writeString(const std::wstring& section, const std::wstring& key, const std::wstring& value) const;

private:
    std::wstring m_path;
};

} // namespace forms
