/*
 * Builds the texts shown around a value from formats holding one %s marker, with %% standing for a
 * literal percent. findMarker finds the marker while skipping escaped percents. Only the parts on
 * either side of the marker are unescaped, so the inserted value text is left as it is. Results
 * are cut to kMaxDisplayChars, and each half of splitAtMarker to kMaxSplitChars.
 */
#include "text_format.h"

#include <cstring>

namespace logic {

namespace {

constexpr size_t kMaxSplitChars = 31;

// Index of the first "%s" that is not the second half of a "%%", or npos.
size_t findMarker(const std::wstring& format) {
    // In "100%%s" the pair at index 3 is skipped, so the "s" is no marker and the result is npos.
    for (size_t i = 0; i + 1 < format.size(); ++i) {
        if (format[i] != L'%') continue;
        if (format[i + 1] == L's') return i;
        if (format[i + 1] == L'%') ++i;
    }
    return std::wstring::npos;
}

std::wstring cut(std::wstring text, size_t maxChars) {
    if (text.size() > maxChars) text.resize(maxChars);
    return text;
}

} // namespace

std::wstring unescapePercent(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        // Each "%%" becomes one "%"; a lone "%" is kept.
        if (text[i] == L'%' && i + 1 < text.size() && text[i + 1] == L'%') ++i;
    }
    return out;
}

std::wstring applyUnitFormat(const wchar_t* format, const wchar_t* text) {
    const std::wstring f = format ? format : L"%s";
    const size_t marker = findMarker(f);
    std::wstring out;
    if (marker == std::wstring::npos) {
        // Without a marker only the format is shown and the value text is dropped.
        out = unescapePercent(f);
    } else {
        out = unescapePercent(f.substr(0, marker));
        out += text ? text : L"";
        out += unescapePercent(f.substr(marker + 2));
    }
    // The cut comes after insertion, so a long value text is shortened too.
    return cut(out, kMaxDisplayChars);
}

FormatParts splitUnitFormat(const wchar_t* format) {
    const std::wstring f = format ? format : L"%s";
    FormatParts parts;
    const size_t marker = findMarker(f);
    parts.hasMarker = marker != std::wstring::npos;
    parts.prefix = unescapePercent(parts.hasMarker ? f.substr(0, marker) : f);
    if (parts.hasMarker) parts.suffix = unescapePercent(f.substr(marker + 2));
    // "Gain %s dB" yields "Gain" and "dB": spaces next to the marker are dropped before the parts'
    // widths are measured.
    while (!parts.prefix.empty() && parts.prefix.back() == L' ')
        parts.prefix.pop_back();
    size_t lead = 0;
    while (lead < parts.suffix.size() && parts.suffix[lead] == L' ')
        ++lead;
    parts.suffix.erase(0, lead);
    return parts;
}

MarkerSplit splitAtMarker(const wchar_t* text) {
    const std::wstring t = text ? text : L"";
    MarkerSplit s;
    const size_t marker = findMarker(t);
    s.split = marker != std::wstring::npos;
    if (!s.split) {
        // Without a marker the whole text is unescaped but not cut.
        s.left = unescapePercent(t);
        return s;
    }
    s.left = cut(unescapePercent(t.substr(0, marker)), kMaxSplitChars);
    s.right = cut(unescapePercent(t.substr(marker + 2)), kMaxSplitChars);
    return s;
}

std::wstring cleanTypedText(const wchar_t* text) {
    // Cut first, then every decimal comma becomes a point: "0,5" reads "0.5".
    std::wstring out = cut(text ? text : L"", kMaxDisplayChars);
    for (wchar_t& c : out)
        if (c == L',') c = L'.';
    return out;
}

bool isBlank(const std::wstring& text) {
    // Only space, tab, CR and LF count as blank, and an empty text is blank.
    for (wchar_t c : text)
        if (c != L' ' && c != L'\t' && c != L'\r' && c != L'\n') return false;
    return true;
}

} // namespace logic
