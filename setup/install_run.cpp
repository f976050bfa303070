// The installation run of the setup: program folder, files with shared-use counts, plug-in
// registration, registry keys, uninstall script and uninstall entry.
#include "setup_engine.h"

#include "install_text.h"
#include "process.h"
#include "setup_strings.h"
#include "shared_counts.h"

namespace setup {

using namespace script::names;

void SetupEngine::runInstallation(InstallUi& ui) {
    m_ui = &ui;
    if (!m_aborted) createProgramDir();
    if (!m_aborted) copyFiles();
    if (!m_aborted) registerPlugins();
    if (!m_aborted) addRegistryKeys();
    if (!m_aborted) writeUninstallInfo();
    m_ui = nullptr;
}

void SetupEngine::createProgramDir() {
    std::wstring folder;
    if (!script::normaliseFolder(m_programFolder, &folder) || script::isDriveRoot(folder)) {
        reportError(script::loadText(setup_text::kProgramDirError), true, ERROR_BAD_PATHNAME);
        return;
    }
    m_programFolder = folder;
    // Level by level from the drive's root; every level is tried, also after a failure.
    std::wstring root = script::rootOf(folder + L"\\");
    size_t pos = root.size();
    while (pos <= folder.size()) {
        size_t next = folder.find(L'\\', pos);
        if (next == std::wstring::npos) next = folder.size();
        std::wstring level = folder.substr(0, next);
        if (GetFileAttributesW(level.c_str()) == INVALID_FILE_ATTRIBUTES &&
            !CreateDirectoryW(level.c_str(), nullptr)) {
            DWORD error = GetLastError();
            reportError(script::loadText(setup_text::kProgramDirError), true, error);
        }
        pos = next + 1;
    }
}

bool SetupEngine::isNewerFile(const std::wstring& source, const std::wstring& target) {
    if (GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
    auto version = [](const std::wstring& path, unsigned long long* value) {
        DWORD handle = 0;
        DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
        if (!size) return false;
        std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
        if (!GetFileVersionInfoW(path.c_str(), 0, size, &data[0])) return false;
        VS_FIXEDFILEINFO* info = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(&data[0], L"\\", reinterpret_cast<void**>(&info), &length) || !info ||
            length < sizeof(VS_FIXEDFILEINFO))
            return false;
        *value = (static_cast<unsigned long long>(info->dwFileVersionMS) << 32) | info->dwFileVersionLS;
        return true;
    };
    unsigned long long sourceVersion = 0, targetVersion = 0;
    if (!version(source, &sourceVersion) || !version(target, &targetVersion)) return true;
    return sourceVersion > targetVersion;
}

void SetupEngine::copyFiles() {
    struct Section {
        const wchar_t* name;
        const std::wstring* folder;
        const wchar_t* removeSection; // for the shared-use count; null: none
    };
    const Section sections[] = {
        {kCopyVstFiles, &m_vstFolder, nullptr},
        {kCopyProgFiles, &m_programFolder, nullptr},
        {kCopyWinFiles, &m_windowsFolder, kRemoveWinFiles},
        {kCopySystemFiles, &m_systemFolder, kRemoveSystemFiles},
    };
    script::SharedCounts counts(m_system.machineRoot);
    for (const auto& section : sections) {
        auto entries = script::readEntries(m_script, section.name);
        if (entries.empty()) continue;
        progress(setup_text::kCopying);
        for (const auto& entry : entries) {
            std::wstring target;
            if (!entry.valueValid || !script::isPlainFileName(entry.name)) {
                reportScriptError(section.name, entry);
            } else if (script::isHandled(entry.value, m_selection)) {
                if (!script::isAbsolutePath(*section.folder + L"\\")) {
                    // The target folder is not usable (empty or relative).
                    reportError(script::formatText(script::loadText(setup_text::kCopyError), {entry.name}),
                                true, ERROR_BAD_PATHNAME);
                } else if (!script::joinScriptPath(*section.folder, entry.name, &target)) {
                    reportScriptError(section.name, entry); // the joined path would be too long
                } else {
                    if (section.removeSection)
                        counts.increment(target, previouslyCounted(section.removeSection, entry.name));
                    std::wstring source = m_setupFolder + entry.name;
                    if (isNewerFile(source, target) && !CopyFileW(source.c_str(), target.c_str(), FALSE)) {
                        DWORD error = GetLastError();
                        reportError(
                            script::formatText(script::loadText(setup_text::kCopyError), {entry.name}), true,
                            error);
                    }
                }
            }
            if (m_aborted) return;
        }
    }
}

void SetupEngine::registerPlugins() {
    auto entries = script::readEntries(m_script, kRegister);
    if (entries.empty()) return;
    progress(setup_text::kRegistering);
    for (const auto& entry : entries) {
        std::wstring path;
        if (!entry.valueValid || !script::isPlainFileName(entry.name)) {
            reportScriptError(kRegister, entry);
        } else if (script::isHandled(entry.value, m_selection)) {
            std::wstring errorText =
                script::formatText(script::loadText(setup_text::kRegisterError), {entry.name});
            if (!script::joinScriptPath(m_programFolder, entry.name, &path)) {
                reportScriptError(kRegister, entry);
            } else {
                auto result =
                    script::runAndWait(script::regsvr32CommandLine(m_programFolder, L"/s", entry.name));
                if (!result.started)
                    reportError(errorText, true, result.error);
                else if (result.exitCode != 0)
                    reportError(errorText, false);
            }
        }
        if (m_aborted) return;
    }
}

void SetupEngine::addRegistryKeys() {
    struct Root {
        const wchar_t* section;
        HKEY key;
        bool machine;
    };
    const Root roots[] = {{kAddMachineKeys, m_system.machineRoot, true},
                          {kAddUserKeys, m_system.userRoot, false}};
    for (const auto& root : roots) {
        auto entries = m_script.readSection(root.section);
        if (entries.empty()) continue;
        progress(setup_text::kUpdatingRegistry);
        for (const auto& entry : entries) {
            // Nothing is written at the root itself.
            if (!entry.hasValue || entry.value.empty() || entry.value.front() == L'\\') continue;
            if (root.machine && entry.name == kUninstallKeyEntry) m_uninstallKey = entry.value;
            if (root.machine && entry.name == kInstallFolderKeyEntry) m_installFolderKey = entry.value;
            HKEY key = nullptr;
            if (RegCreateKeyExW(root.key, entry.value.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
                continue;
            for (const auto& value : m_script.readSection(entry.name)) {
                if (!value.hasValue) continue;
                RegSetValueExW(key, value.name.c_str(), 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(value.value.c_str()),
                               static_cast<DWORD>((value.value.size() + 1) * sizeof(wchar_t)));
            }
            RegCloseKey(key);
        }
    }
}

void SetupEngine::writeUninstallInfo() {
    std::wstring scriptPath = uninstallScriptPath();
    forms::IniFile uninstallScript(scriptPath);
    auto errorText = [&]() {
        return script::formatText(script::loadText(setup_text::kUninstallInfoError), {scriptPath});
    };
    const std::pair<const wchar_t*, std::wstring> values[] = {
        {kProgDir, m_programFolder},
        {kVstDir, m_vstFolder},
        {kDoVst, m_vstChosen ? L"1" : L"0"},
        {kDoDirectX, m_directXChosen ? L"1" : L"0"},
    };
    for (const auto& value : values) {
        if (!uninstallScript.writeString(kProduct, value.first, value.second)) {
            DWORD error = GetLastError();
            reportError(errorText(), true, error);
            if (m_aborted) return;
            break;
        }
    }
    // Writes go through the profile cache; make sure they reached the file.
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, scriptPath.c_str());

    auto writeValue = [&](const std::wstring& keyPath, const wchar_t* name, const std::wstring& text) {
        HKEY key = nullptr;
        LONG result = RegCreateKeyExW(m_system.machineRoot, keyPath.c_str(), 0, nullptr,
                                      REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key, nullptr);
        if (result == ERROR_SUCCESS) {
            result = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                    static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
            RegCloseKey(key);
        }
        return result;
    };
    LONG result = m_uninstallKey.empty()
                      ? ERROR_BAD_PATHNAME
                      : writeValue(m_uninstallKey, kUninstallString, script::makeUninstallString(scriptPath));
    if (result != ERROR_SUCCESS) {
        reportError(script::formatText(script::loadText(setup_text::kUninstallInfoError), {m_uninstallKey}),
                    true, static_cast<DWORD>(result));
        if (m_aborted) return;
    }
    if (!m_installFolderKey.empty()) writeValue(m_installFolderKey, kInstDir, m_programFolder);
}

} // namespace setup
