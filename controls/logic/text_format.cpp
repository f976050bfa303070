#include "text_format.h"

#include <cstring>

namespace logic {

namespace {

constexpr size_t kMaxSplitChars = 31;

// Index of the first "%s" that is not the second half of a "%%", or npos.
size_t findMarker(const std::string& format) {
    for (size_t i = 0; i + 1 < format.size(); ++i) {
        if (format[i] != '%') continue;
        if (format[i + 1] == 's') return i;
        if (format[i + 1] == '%') ++i;
    }
    return std::string::npos;
}

std::string cut(std::string text, size_t maxChars) {
    if (text.size() > maxChars) text.resize(maxChars);
    return text;
}

} // namespace

std::string unescapePercent(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') ++i;
    }
    return out;
}

std::string applyUnitFormat(const char* format, const char* text) {
    const std::string f = format ? format : "%s";
    const size_t marker = findMarker(f);
    std::string out;
    if (marker == std::string::npos) {
        out = unescapePercent(f);
    } else {
        out = unescapePercent(f.substr(0, marker));
        out += text ? text : "";
        out += unescapePercent(f.substr(marker + 2));
    }
    return cut(out, kMaxDisplayChars);
}

FormatParts splitUnitFormat(const char* format) {
    const std::string f = format ? format : "%s";
    FormatParts parts;
    const size_t marker = findMarker(f);
    parts.hasMarker = marker != std::string::npos;
    parts.prefix = unescapePercent(parts.hasMarker ? f.substr(0, marker) : f);
    if (parts.hasMarker) parts.suffix = unescapePercent(f.substr(marker + 2));
    while (!parts.prefix.empty() && parts.prefix.back() == ' ')
        parts.prefix.pop_back();
    size_t lead = 0;
    while (lead < parts.suffix.size() && parts.suffix[lead] == ' ')
        ++lead;
    parts.suffix.erase(0, lead);
    return parts;
}

MarkerSplit splitAtMarker(const char* text) {
    const std::string t = text ? text : "";
    MarkerSplit s;
    const size_t marker = findMarker(t);
    s.split = marker != std::string::npos;
    if (!s.split) {
        s.left = unescapePercent(t);
        return s;
    }
    s.left = cut(unescapePercent(t.substr(0, marker)), kMaxSplitChars);
    s.right = cut(unescapePercent(t.substr(marker + 2)), kMaxSplitChars);
    return s;
}

std::string cleanTypedText(const char* text) {
    std::string out = cut(text ? text : "", kMaxDisplayChars);
    for (char& c : out)
        if (c == ',') c = '.';
    return out;
}

bool isBlank(const std::string& text) {
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    return true;
}

} // namespace logic
