/*
 * Turns the raw buffer of a profile section into name and value records, and checks value text as
 * a strict decimal integer; neither function touches a file.
 */
#include "ini_lines.h"

namespace forms {

std::vector<IniLine> splitSectionLines(const wchar_t* text, size_t length) {
    std::vector<IniLine> lines;
    const wchar_t* p = text;
    const wchar_t* end = text + length;
    // An empty line is the list's closing zero: "a=1\0b\0\0" gives {a, 1, true} and {b, empty,
    // false}.
    while (p < end && *p) {
        // A last line cut at `length` ends there.
        const wchar_t* stop = p;
        while (stop < end && *stop)
            ++stop;
        std::wstring line(p, stop);
        p = stop + 1;
        IniLine entry;
        // Only the first "=" splits, so "k=a=b" gives name "k" and value "a=b".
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

bool parseInteger(const std::wstring& text, long long* value) {
    size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t'))
        ++i;
    bool negative = false;
    // "+5" is accepted, and "-0" gives 0.
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    size_t digitsStart = i;
    unsigned long long magnitude = 0;
    while (i < text.size() && text[i] >= L'0' && text[i] <= L'9') {
        magnitude = magnitude * 10 + static_cast<unsigned>(text[i] - L'0');
        // Checked after each digit, so the 64-bit magnitude never overflows: "4294967296" fails on
        // its last digit.
        if (magnitude > 0xFFFFFFFFull) return false;
        ++i;
    }
    if (i == digitsStart) return false;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t'))
        ++i;
    if (i != text.size()) return false;
    // Negative values stop at -2147483648, so the accepted range runs from -2147483648 to
    // 4294967295.
    if (negative && magnitude > 0x80000000ull) return false;
    *value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    return true;
}

} // namespace forms
