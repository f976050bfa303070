// The installation scripts shared by the setup and the uninstaller: the setup script
// "Setup.ini" beside the setup program and the uninstall script in the program folder. Their
// entries, masks, name checks and the uninstall entry are in script_entries.h; here what needs
// the system: reading the files, making folders canonical, comparing paths. Nothing here opens
// a window.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ini_file.h"
#include "script_entries.h"

namespace script {

// Where an installation program (the setup, the uninstaller) works; tests give temporary folders
// and a test registry key.
struct InstallSystem {
    HKEY machineRoot = HKEY_LOCAL_MACHINE;
    HKEY userRoot = HKEY_CURRENT_USER;
    std::wstring windowsFolder; // empty: the system's
    std::wstring systemFolder;  // empty: the system's
    // How long one Regsvr32 run may take before it counts as a failed registration or
    // unregistration. Our servers register in well under a second; a hung one must not keep the
    // program (and the files it installs or removes) forever.
    DWORD registrationTimeoutMs = 60000;
};

std::vector<ScriptEntry> readEntries(const forms::IniFile& ini, const std::wstring& section);

// Boolean entry of the uninstall script: an integer, nonzero true; missing (or not an integer)
// true.
bool readFlag(const forms::IniFile& ini, const std::wstring& section, const std::wstring& key);

// Makes a folder path canonical: absolute (see isAbsolutePath), "." and ".." levels resolved,
// "/" turned into "\", no trailing backslash. False for relative, invalid or over-long paths.
// A drive root stays "C:" (callers that refuse roots check isDriveRoot).
bool normaliseFolder(const std::wstring& path, std::wstring* normalised);

bool sameFilePath(const std::wstring& a, const std::wstring& b);

// The folders that the setup made for the program folder, outermost first, as the uninstall
// script's [CreatedDirs] records them (Count=n, then 1=<folder> to n=<folder>): the uninstaller
// removes these and no others. False when the script holds no record (an older setup's).
bool readCreatedFolders(const forms::IniFile& ini, std::vector<std::wstring>* folders);
bool writeCreatedFolders(const forms::IniFile& ini, const std::vector<std::wstring>& folders);

} // namespace script
