/*
 * Checks and converts script text without touching any file, registry key or window. Entry lines
 * become entries with parsed values, names and folders are checked before they are joined to a
 * folder, and the uninstall entry is built and taken apart. rootLength alone decides what counts
 * as absolute; isAbsolutePath, rootOf, isDriveRoot, joinScriptPath and parseUninstallString all
 * rely on it. A path that passes is only well formed; it need not exist.
 */
#include "script_entries.h"

namespace script {

std::vector<ScriptEntry> entriesFromLines(const std::vector<forms::IniLine>& lines) {
    std::vector<ScriptEntry> entries;
    for (const auto& line : lines) {
        ScriptEntry entry;
        entry.name = line.name;
        entry.valueText = line.value;
        long long value = 0;
        entry.valueValid = line.hasValue && forms::parseInteger(line.value, &value);
        // A negative value keeps its two's complement, e.g. -1 becomes 0xFFFFFFFF.
        entry.value = static_cast<uint32_t>(value);
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool flagFromText(const std::wstring& text) {
    long long value = 0;
    // Empty or non-integer text reads as true.
    if (!forms::parseInteger(text, &value)) return true;
    return value != 0;
}

bool isPlainFileName(const std::wstring& name) {
    if (name.empty()) return false;
    bool onlyDotsAndBlanks = true;
    for (wchar_t c : name) {
        if (c < 32 || c == L'\\' || c == L'/' || c == L':' || c == L'<' || c == L'>' || c == L'"' ||
            c == L'|' || c == L'?' || c == L'*')
            return false;
        if (c != L'.' && c != L' ') onlyDotsAndBlanks = false;
    }
    // Refuses ".", "..", " " and " . ", but "a." passes.
    return !onlyDotsAndBlanks;
}

bool isRelativeFolder(const std::wstring& path) {
    if (path.empty()) return false;
    size_t pos = 0;
    // The loop runs once more after the last backslash, so a trailing or doubled backslash yields
    // an empty level, which is refused, e.g. "A\" or "A\\B".
    while (pos <= path.size()) {
        size_t next = path.find(L'\\', pos);
        if (next == std::wstring::npos) next = path.size();
        if (!isPlainFileName(path.substr(pos, next - pos))) return false;
        pos = next + 1;
    }
    return true;
}

namespace {

bool isDriveLetter(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

} // namespace

size_t rootLength(const std::wstring& path) {
    // "C:\" or "C:/" gives 3; a bare "C:" gives 0.
    if (path.size() >= 3 && isDriveLetter(path[0]) && path[1] == L':' &&
        (path[2] == L'\\' || path[2] == L'/'))
        return 3;
    if (path.size() >= 5 && (path[0] == L'\\' || path[0] == L'/') && (path[1] == L'\\' || path[1] == L'/')) {
        size_t server = path.find_first_of(L"\\/", 2);
        // "\\\..." has an empty server name, and a missing separator means there is no share.
        if (server == std::wstring::npos || server == 2) return 0;
        size_t shareEnd = path.find_first_of(L"\\/", server + 1);
        // "\\srv\\..." has an empty share name.
        if (shareEnd == server + 1) return 0;
        if (shareEnd == std::wstring::npos)
            return 0; // "\\server\share" without the backslash: callers add it
        // E.g. "\\srv\share\x": server ends at 5 and share ends at 11, giving 12, the length of
        // "\\srv\share\".
        return shareEnd + 1;
    }
    return 0;
}

bool isAbsolutePath(const std::wstring& path) {
    return rootLength(path) != 0;
}

std::wstring rootOf(const std::wstring& path) {
    return path.substr(0, rootLength(path));
}

bool isDriveRoot(const std::wstring& normalisedFolder) {
    // Normalised roots lack their backslash: "C:" + "\" has root 3 and length 3, so it is a root,
    // while "C:\Data\" has root 3 and length 8.
    std::wstring withSlash = normalisedFolder + L"\\";
    return rootLength(withSlash) == withSlash.size();
}

bool joinScriptPath(const std::wstring& folder, const std::wstring& name, std::wstring* path) {
    // The added backslash lets "C:" and "\\srv\share" count as absolute folders.
    if (!isPlainFileName(name) || !isAbsolutePath(folder + L"\\")) return false;
    // A trailing backslash would double the separator in the joined path.
    if (folder.empty() || folder.back() == L'\\') return false;
    std::wstring joined = folder + L"\\" + name;
    // kMaxPath includes the terminator, so the joined length must stay below it.
    if (joined.size() >= kMaxPath) return false;
    *path = joined;
    return true;
}

std::wstring folderOf(const std::wstring& path) {
    // Only "\" separates here; "/" is part of a name.
    size_t slash = path.find_last_of(L'\\');
    if (slash == std::wstring::npos) return std::wstring();
    return path.substr(0, slash);
}

std::wstring fileNameOf(const std::wstring& path) {
    size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring makeUninstallString(const std::wstring& scriptPath) {
    return std::wstring(names::kUninstallerFile) + L" \"" + scriptPath + L"\"";
}

bool parseUninstallString(const std::wstring& uninstallString, std::wstring* scriptPath) {
    // Splits at the first blank, so the program name before it must contain none.
    size_t blank = uninstallString.find(L' ');
    if (blank == std::wstring::npos) return false;
    std::wstring quoted = uninstallString.substr(blank + 1);
    // Trailing blanks and tabs after the closing quote are ignored.
    while (!quoted.empty() && (quoted.back() == L' ' || quoted.back() == L'\t'))
        quoted.pop_back();
    // At least three characters: two quotes and one inside, e.g. ZephRem.exe "C:\P\Remove.ini"
    // gives C:\P\Remove.ini.
    if (quoted.size() < 3 || quoted.front() != L'"' || quoted.back() != L'"') return false;
    std::wstring inner = quoted.substr(1, quoted.size() - 2);
    if (inner.find(L'"') != std::wstring::npos || !isAbsolutePath(inner)) return false;
    // The path must end in a plain file name, so "C:\P\" is refused.
    if (!isPlainFileName(fileNameOf(inner))) return false;
    *scriptPath = inner;
    return true;
}

} // namespace script
