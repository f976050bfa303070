// The installation scripts' entries once their section has been read: the component mask and
// removal mode their values carry, the entry lines with their integer values, the checks every
// script name passes before it is joined to a folder, and the uninstall entry that ties an
// installation to its script. Plain text in and out: no file, registry or window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ini_lines.h"

namespace script {

// Component mask: the low bits of every file and registration value.
constexpr uint32_t kAlways = 1;
constexpr uint32_t kNativeVst = 2;
constexpr uint32_t kDirectX = 4;
constexpr uint32_t kHelp = 8; // only the uninstaller's selection holds it

constexpr uint32_t setupSelection(bool vstChosen, bool directXChosen) {
    return kAlways + (vstChosen ? kNativeVst : 0) + (directXChosen ? kDirectX : 0);
}
constexpr uint32_t uninstallSelection(bool doVst, bool doDirectX, bool doHelp) {
    return kAlways + (doVst ? kNativeVst : 0) + (doDirectX ? kDirectX : 0) + (doHelp ? kHelp : 0);
}
// An entry is handled when its value shares a bit with the run's selection.
constexpr bool isHandled(uint32_t value, uint32_t selection) {
    return (value & selection) != 0;
}

// Removal mode: bits 16 to 19 of a RemoveProgFiles, RemoveWinFiles or RemoveSystemFiles value.
enum RemovalMode : uint32_t {
    kKeep = 0,
    kDelete = 1,          // failure reported
    kDeleteQuietly = 2,   // failure not reported
    kDeleteShared = 3,    // lower the shared-use count; at zero delete, failure reported
    kAskDeleteShared = 4, // lower the shared-use count; at zero ask the user
};
constexpr uint32_t removalMode(uint32_t value) {
    return (value / 65536) % 16;
}

// Section and entry names of both scripts.
namespace names {
constexpr wchar_t kProduct[] = L"Product";
constexpr wchar_t kName[] = L"Name";
constexpr wchar_t kKind[] = L"Kind";
constexpr wchar_t kProgDir[] = L"ProgDir";
constexpr wchar_t kRemoveIni[] = L"RemoveIni";
constexpr wchar_t kVstDir[] = L"VSTDir";
constexpr wchar_t kDoVst[] = L"DoVST";
constexpr wchar_t kDoDirectX[] = L"DoDirectX";
constexpr wchar_t kDoHelp[] = L"DoHelp";
constexpr wchar_t kLicense[] = L"License";
constexpr wchar_t kCopyVstFiles[] = L"CopyVSTFiles";
constexpr wchar_t kCopyProgFiles[] = L"CopyProgFiles";
constexpr wchar_t kCopyWinFiles[] = L"CopyWinFiles";
constexpr wchar_t kCopySystemFiles[] = L"CopySystemFiles";
constexpr wchar_t kRegister[] = L"Register";
constexpr wchar_t kAddMachineKeys[] = L"AddMachineKeys";
constexpr wchar_t kAddUserKeys[] = L"AddUserKeys";
constexpr wchar_t kUninstallKeyEntry[] = L"UKEY";
constexpr wchar_t kInstallFolderKeyEntry[] = L"IKEY";
constexpr wchar_t kUnregister[] = L"Unregister";
constexpr wchar_t kRemoveVstFiles[] = L"RemoveVSTFiles";
constexpr wchar_t kRemoveProgFiles[] = L"RemoveProgFiles";
constexpr wchar_t kRemoveWinFiles[] = L"RemoveWinFiles";
constexpr wchar_t kRemoveSystemFiles[] = L"RemoveSystemFiles";
constexpr wchar_t kRemoveMachineKeys[] = L"RemoveMachineKeys";
constexpr wchar_t kRemoveUserKeys[] = L"RemoveUserKeys";
constexpr wchar_t kUninstallString[] = L"UninstallString";
constexpr wchar_t kInstDir[] = L"InstDir";
constexpr wchar_t kCreatedDirs[] = L"CreatedDirs"; // the folders the setup made (install_script.h)
constexpr wchar_t kCount[] = L"Count";
constexpr wchar_t kUninstallerFile[] = L"ZephRem.exe";
constexpr wchar_t kRegsvr32File[] = L"Regsvr32.exe";
} // namespace names

// One "name = value" line of a file or registration section.
struct ScriptEntry {
    std::wstring name;
    std::wstring valueText;
    bool valueValid = false; // the value is a decimal integer
    uint32_t value = 0;      // as the platform's conversion gives it (two's complement of a negative)
};

// The entries of a section's lines: value valid when the line has one and it is a strict integer.
std::vector<ScriptEntry> entriesFromLines(const std::vector<forms::IniLine>& lines);

// Boolean value of the uninstall script: an integer, nonzero true; not an integer (or missing,
// read as empty) true.
bool flagFromText(const std::wstring& text);

// The system's path limit in characters, terminator included.
constexpr size_t kMaxPath = 260;

// A file name from a script: one plain name, no folder part. False for an empty name, ".", "..",
// names made of dots and blanks only, any "\" "/" ":" (so no drive, absolute or relative path),
// the characters the file system refuses ( < > " | ? * and control characters).
bool isPlainFileName(const std::wstring& name);

// A folder below another given by a script (ProgDir of the setup script): non-empty, relative,
// no drive, no "." or ".." level, no empty level, only plain names between backslashes.
bool isRelativeFolder(const std::wstring& path);

// An absolute folder path: "X:\..." with a drive letter, or "\\server\share\...".
bool isAbsolutePath(const std::wstring& path);

// Length of the root of `path` ("C:\" 3, "\\server\share\" its length), 0 when not absolute.
size_t rootLength(const std::wstring& path);

// The root of an absolute path: "C:\" or "\\server\share\"; empty when `path` is not absolute.
std::wstring rootOf(const std::wstring& path);

// True for a drive or share root as normaliseFolder leaves it ("C:").
bool isDriveRoot(const std::wstring& normalisedFolder);

// folder + "\" + name, for a name from a script: false (and `path` untouched) when the name is
// not plain, the folder not absolute, or the joined path reaches kMaxPath.
bool joinScriptPath(const std::wstring& folder, const std::wstring& name, std::wstring* path);

// The folder part of a path, without the trailing backslash; empty when there is none.
std::wstring folderOf(const std::wstring& path);
// The name after the last backslash.
std::wstring fileNameOf(const std::wstring& path);

// The uninstall entry: ZephRem.exe, a blank and the script path in double quotes.
std::wstring makeUninstallString(const std::wstring& scriptPath);
// The script path of an uninstall entry: the text after the first blank, which must stand in
// double quotes and be an absolute path. False for anything else (no blank, no quotes, empty).
bool parseUninstallString(const std::wstring& uninstallString, std::wstring* scriptPath);

} // namespace script
