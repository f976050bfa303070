// What a section of a private-profile (ini) file says once it has been read: its lines split
// into name and value, and the strict integers of its values. Plain text in, no file access.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace forms {

struct IniLine {
    std::wstring name;  // the text before the first "=", or the whole line without one
    std::wstring value; // the text after the first "="; empty without one
    bool hasValue = false;
};

// The lines of a section as the profile functions hand it back: `length` characters of
// zero-terminated lines, the list ending at `length` or at an empty line (a last line cut at
// `length` ends there). Names and values are trimmed of blanks and tabs.
std::vector<IniLine> splitSectionLines(const wchar_t* text, size_t length);

// Strict decimal integer: optional sign, digits, surrounding blanks allowed, nothing else, and
// within 32 bits (unsigned values up to 4294967295 are taken modulo 2^32 as the platform's
// conversion does). False for anything else.
bool parseInteger(const std::wstring& text, long long* value);

} // namespace forms
