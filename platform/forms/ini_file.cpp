#include "ini_file.h"

namespace forms {

bool IniFile::exists() const {
    DWORD attributes = GetFileAttributesW(m_path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<IniLine> IniFile::readSection(const std::wstring& section) const {
    std::vector<wchar_t> buffer(4096);
    DWORD length = 0;
    for (;;) {
        length = GetPrivateProfileSectionW(section.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()),
                                           m_path.c_str());
        // A section that does not fit comes back cut, with the length of the buffer less two.
        if (length + 2 < buffer.size()) break;
        if (buffer.size() >= (1u << 26)) break; // 64 M characters: no script is that long
        buffer.resize(buffer.size() * 4);
    }
    return splitSectionLines(buffer.data(), length);
}

std::wstring IniFile::readString(const std::wstring& section, const std::wstring& key,
                                 const std::wstring& fallback) const {
    std::vector<wchar_t> buffer(1024);
    for (;;) {
        DWORD length = GetPrivateProfileStringW(section.c_str(), key.c_str(), fallback.c_str(), buffer.data(),
                                                static_cast<DWORD>(buffer.size()), m_path.c_str());
        if (length + 1 < buffer.size() || buffer.size() >= (1u << 24))
            return std::wstring(buffer.data(), length);
        buffer.resize(buffer.size() * 4);
    }
}

bool IniFile::hasKey(const std::wstring& section, const std::wstring& key) const {
    // Two different fallbacks tell a missing key from one whose value equals a fallback.
    return readString(section, key, L"\x01") != L"\x01" || readString(section, key, L"\x02") != L"\x02";
}

bool IniFile::writeString(const std::wstring& section, const std::wstring& key,
                          const std::wstring& value) const {
    return WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), m_path.c_str()) != FALSE;
}

} // namespace forms
