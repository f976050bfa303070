#include "ini_file.h"

#include <cwctype>

namespace forms {

bool IniFile::exists() const {
    DWORD attributes = GetFileAttributesW(m_path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<IniLine> IniFile::readSection(const std::wstring& section) const {
    std::vector<IniLine> lines;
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
    const wchar_t* p = buffer.data();
    const wchar_t* end = buffer.data() + length;
    while (p < end && *p) {
        std::wstring line(p);
        p += line.size() + 1;
        IniLine entry;
        size_t equals = line.find(L'=');
        if (equals == std::wstring::npos) {
            entry.name = line;
        } else {
            entry.name = line.substr(0, equals);
            entry.value = line.substr(equals + 1);
            entry.hasValue = true;
        }
        // The profile functions trim blanks around keys and values; do the same for what they
        // hand back whole.
        auto trim = [](std::wstring& s) {
            size_t first = s.find_first_not_of(L" \t");
            size_t last = s.find_last_not_of(L" \t");
            s = first == std::wstring::npos ? std::wstring() : s.substr(first, last - first + 1);
        };
        trim(entry.name);
        trim(entry.value);
        lines.push_back(std::move(entry));
    }
    return lines;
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

bool parseInteger(const std::wstring& text, long long* value) {
    size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    size_t digitsStart = i;
    unsigned long long magnitude = 0;
    while (i < text.size() && text[i] >= L'0' && text[i] <= L'9') {
        magnitude = magnitude * 10 + static_cast<unsigned>(text[i] - L'0');
        if (magnitude > 0xFFFFFFFFull) return false;
        ++i;
    }
    if (i == digitsStart) return false;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t'))
        ++i;
    if (i != text.size()) return false;
    if (negative && magnitude > 0x80000000ull) return false;
    *value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    return true;
}

} // namespace forms
