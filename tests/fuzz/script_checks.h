// Shared by the setup and uninstall script targets: a section as the profile functions hand it
// back, built from the input, and what must hold of its lines, entries, integers and of every
// path a script name is joined into.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "script_entries.h"

namespace fuzz {

// The input as UTF-16 code units, little-endian, as the system's wide profile functions give
// them: zero-terminated lines, the section's end an empty one. An odd last byte is dropped.
inline std::vector<wchar_t> sectionText(const uint8_t* data, size_t size) {
    std::vector<wchar_t> text(size / 2);
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<wchar_t>(data[2 * i] | data[2 * i + 1] << 8);
    return text;
}

inline bool isBlank(wchar_t c) {
    return c == L' ' || c == L'\t';
}

// The decimal text of a strict integer as std::to_wstring would give it: blanks, sign and
// leading zeros gone, "-" kept for a negative value.
inline std::wstring canonicalInteger(const std::wstring& text) {
    size_t first = 0, last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    bool negative = false;
    if (first < last && (text[first] == L'+' || text[first] == L'-')) negative = text[first++] == L'-';
    while (last - first > 1 && text[first] == L'0')
        ++first;
    std::wstring digits = text.substr(first, last - first);
    return (negative && digits != L"0" ? L"-" : L"") + digits;
}

inline void checkInteger(const std::wstring& text) {
    long long value = 0;
    if (!forms::parseInteger(text, &value)) return;
    FUZZ_CHECK(value >= -2147483648LL && value <= 4294967295LL);
    FUZZ_CHECK(std::to_wstring(value) == canonicalInteger(text));
}

// Lines split at the first "=", trimmed, and their entries carrying the integer values.
inline std::vector<script::ScriptEntry> checkedEntries(const std::vector<wchar_t>& text) {
    const std::vector<forms::IniLine> lines = forms::splitSectionLines(text.data(), text.size());
    size_t pieces = 0;
    for (size_t i = 0; i < text.size() && text[i]; ++pieces)
        while (i < text.size() && text[i++]) {
        }
    FUZZ_CHECK(lines.size() <= pieces);
    for (const auto& line : lines) {
        for (const std::wstring* s : {&line.name, &line.value}) {
            FUZZ_CHECK(s->find(L'\0') == std::wstring::npos);
            FUZZ_CHECK(s->empty() || (!isBlank(s->front()) && !isBlank(s->back())));
        }
        if (line.hasValue) FUZZ_CHECK(line.name.find(L'=') == std::wstring::npos);
        if (!line.hasValue) FUZZ_CHECK(line.value.empty());
        checkInteger(line.value);
        checkInteger(line.name);
    }
    const std::vector<script::ScriptEntry> entries = script::entriesFromLines(lines);
    FUZZ_CHECK(entries.size() == lines.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        long long value = 0;
        const bool integer = forms::parseInteger(lines[i].value, &value);
        FUZZ_CHECK(entries[i].name == lines[i].name && entries[i].valueText == lines[i].value);
        FUZZ_CHECK(entries[i].valueValid == (lines[i].hasValue && integer));
        if (entries[i].valueValid) FUZZ_CHECK(entries[i].value == static_cast<uint32_t>(value));
    }
    return entries;
}

// A name joined to a folder stays a file directly in that folder, within the path limit.
inline void checkJoin(const std::wstring& folder, const std::wstring& name) {
    std::wstring path = L"unchanged";
    const bool joined = script::joinScriptPath(folder, name, &path);
    const bool plain = script::isPlainFileName(name);
    if (!joined) {
        FUZZ_CHECK(path == L"unchanged");
        FUZZ_CHECK(!plain || folder.size() + 1 + name.size() >= script::kMaxPath);
        return;
    }
    FUZZ_CHECK(plain);
    FUZZ_CHECK(path == folder + L"\\" + name);
    FUZZ_CHECK(path.size() < script::kMaxPath);
    FUZZ_CHECK(script::folderOf(path) == folder && script::fileNameOf(path) == name);
    FUZZ_CHECK(script::isAbsolutePath(path) && script::rootOf(path) == script::rootOf(folder + L"\\"));
    for (wchar_t c : name)
        FUZZ_CHECK(c >= 32 && c != L'\\' && c != L'/' && c != L':');
    FUZZ_CHECK(name.find_first_not_of(L". ") != std::wstring::npos);
}

// Entries checked in depth per input: lines are independent, and a long input's thousand lines
// joined to every folder would only slow the search down.
constexpr size_t kEntriesChecked = 64;

// The folders the targets join names to: a usual program folder, one a few characters short of
// the path limit, a share.
inline const std::vector<std::wstring>& joinFolders() {
    static const std::vector<std::wstring> folders = {
        L"C:\\Program Files\\pernitode\\Zeph-Line",
        L"C:\\" + std::wstring(script::kMaxPath - 12, L'x'),
        L"\\\\server\\share\\vstplugins",
    };
    return folders;
}

} // namespace fuzz
