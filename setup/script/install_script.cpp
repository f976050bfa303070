/*
 * Reads the installation scripts through forms::IniFile and turns their lines into entries and
 * flags with the plain-text helpers of script_entries. It also does the work that needs the
 * system: making folder paths canonical with GetFullPathNameW, comparing paths, and reading and
 * writing the [CreatedDirs] record. readCreatedFolders passes every recorded folder through
 * normaliseFolder and drops drive roots, so the list it returns never holds a root.
 */
#include "install_script.h"

namespace script {

// script_entries.h does not include windows.h, so this ties its kMaxPath to MAX_PATH at compile
// time.
static_assert(kMaxPath == MAX_PATH, "the script checks use the system's path limit");

std::vector<ScriptEntry> readEntries(const forms::IniFile& ini, const std::wstring& section) {
    return entriesFromLines(ini.readSection(section));
}

bool readFlag(const forms::IniFile& ini, const std::wstring& section, const std::wstring& key) {
    return flagFromText(ini.readString(section, key));
}

bool normaliseFolder(const std::wstring& path, std::wstring* normalised) {
    std::wstring input = path;
    // "C:" and "\\server\share" name their roots.
    if (rootLength(input) == 0) input += L"\\";
    // A root of 0 after the added backslash means neither a drive nor a share, e.g. "folder"
    // becomes "folder\" and is refused as relative.
    size_t root = rootLength(input);
    if (root == 0) return false;
    // The root's own characters are checked apart; every level after it must be a plain name
    // or "." / ".." (resolved below).
    for (wchar_t c : input.substr(root))
        if (c < 32 || c == L':' || c == L'<' || c == L'>' || c == L'"' || c == L'|' || c == L'?' || c == L'*')
            return false;
    for (wchar_t c : input.substr(0, root))
        if (c < 32 || c == L'<' || c == L'>' || c == L'"' || c == L'|' || c == L'?' || c == L'*')
            return false;
    wchar_t buffer[MAX_PATH];
    // When the buffer is too small, GetFullPathNameW returns the size it needs with the
    // terminator, so a length of MAX_PATH or more means the path did not fit.
    DWORD length = GetFullPathNameW(input.c_str(), MAX_PATH, buffer, nullptr);
    if (length == 0 || length >= MAX_PATH) return false;
    std::wstring full(buffer, length);
    if (rootLength(full) == 0) return false;
    // "C:\" ends as "C:", the form isDriveRoot recognises; the size guard always leaves at least
    // one character.
    while (full.size() > 1 && full.back() == L'\\')
        full.pop_back();
    *normalised = full;
    return true;
}

bool sameFilePath(const std::wstring& a, const std::wstring& b) {
    // Ordinal and case-insensitive, with no path rules: "C:\A" equals "c:\a" but not "C:\A\", so
    // callers compare canonical paths.
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                TRUE) == CSTR_EQUAL;
}

} // namespace script

namespace script {

bool readCreatedFolders(const forms::IniFile& ini, std::vector<std::wstring>* folders) {
    folders->clear();
    const std::wstring count = ini.readString(names::kCreatedDirs, names::kCount);
    // Only 1 to 4 decimal digits are accepted, so std::stoi cannot throw and n is at most 9999; an
    // empty or signed Count counts as no record.
    if (count.empty() || count.size() > 4 || count.find_first_not_of(L"0123456789") != std::wstring::npos)
        return false;
    const int n = std::stoi(count);
    for (int i = 1; i <= n; ++i) {
        std::wstring folder;
        // An empty or relative entry fails normaliseFolder and is skipped, like a drive root; the
        // rest keep their recorded order.
        if (normaliseFolder(ini.readString(names::kCreatedDirs, std::to_wstring(i)), &folder) &&
            !isDriveRoot(folder))
            folders->push_back(folder);
    }
    // True even when no folder survived: a record existed.
    return true;
}

bool writeCreatedFolders(const forms::IniFile& ini, const std::vector<std::wstring>& folders) {
    // An older record may hold more entries than this one.
    WritePrivateProfileStringW(names::kCreatedDirs, nullptr, nullptr, ini.path().c_str());
    // Count is written first; a failure after it leaves a partial record and returns false.
    if (!ini.writeString(names::kCreatedDirs, names::kCount, std::to_wstring(folders.size()))) return false;
    for (size_t i = 0; i < folders.size(); ++i)
        if (!ini.writeString(names::kCreatedDirs, std::to_wstring(i + 1), folders[i])) return false;
    return true;
}

} // namespace script
