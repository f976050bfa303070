// The installation run of the setup: program folder, files with shared-use counts, plug-in
// registration, registry keys, uninstall script and uninstall entry.
#include "setup_engine.h"

#include "install_text.h"
#include "process.h"
#include "setup_strings.h"
#include "shared_counts.h"

namespace setup {

using namespace script::names;

namespace {
constexpr wchar_t kSessionManagerKey[] = L"System\\CurrentControlSet\\Control\\Session Manager";
constexpr wchar_t kPendingRenames[] = L"PendingFileRenameOperations";
} // namespace

void SetupEngine::runInstallation(InstallUi& ui) {
    m_ui = &ui;
    if (!m_aborted) createProgramDir();
    if (!m_aborted) copyFiles();
    if (!m_aborted) registerPlugins();
    if (!m_aborted) addRegistryKeys();
    if (!m_aborted) writeUninstallInfo();
    // After a stop nothing of this run stays: what it copied, counted, registered and wrote is
    // taken back, and the system is as the run found it.
    if (m_aborted)
        rollBack();
    else
        m_journal.keep();
    m_ui = nullptr;
}

void SetupEngine::rollBack() {
    for (auto& kept : m_journal.rollBack())
        m_notRestored.push_back(std::move(kept));
}

void SetupEngine::createProgramDir() {
    m_programFolderReady = false;
    m_createdFolders.clear();
    std::wstring folder;
    if (!programFolderFits(m_programFolder)) {
        // One message naming the limit; the program files that could not go there are not
        // reported one by one.
        reportError(folderTooLongText(), false);
        return;
    }
    if (!script::normaliseFolder(m_programFolder, &folder) || script::isDriveRoot(folder)) {
        reportError(script::loadText(setup_text::kProgramDirError), true, ERROR_BAD_PATHNAME);
        return;
    }
    m_programFolder = folder;
    // A reinstall into the same folder keeps what the previous installation made.
    if (m_previousFound && m_previousHasRecord &&
        script::sameFilePath(script::folderOf(m_previousScript), folder))
        m_createdFolders = m_previousCreated;
    // Level by level from the drive's root; every level is tried, also after a failure.
    std::wstring root = script::rootOf(folder + L"\\");
    size_t pos = root.size();
    while (pos <= folder.size()) {
        size_t next = folder.find(L'\\', pos);
        if (next == std::wstring::npos) next = folder.size();
        std::wstring level = folder.substr(0, next);
        if (GetFileAttributesW(level.c_str()) == INVALID_FILE_ATTRIBUTES) {
            if (CreateDirectoryW(level.c_str(), nullptr)) {
                m_journal.folderCreated(level);
                m_createdFolders.push_back(level);
            } else {
                DWORD error = GetLastError();
                reportError(script::loadText(setup_text::kProgramDirError), true, error);
            }
        }
        keepAtRestart(level);
        pos = next + 1;
    }
    DWORD attributes = GetFileAttributesW(folder.c_str());
    m_programFolderReady = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    // A file of that name: no level failed to be made, yet nothing can go there.
    if (attributes != INVALID_FILE_ATTRIBUTES && !m_programFolderReady)
        reportError(script::loadText(setup_text::kProgramDirError), true, ERROR_DIRECTORY);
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

void SetupEngine::keepAtRestart(const std::wstring& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(m_system.machineRoot, kSessionManagerKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) !=
        ERROR_SUCCESS)
        return;
    DWORD type = 0, size = 0;
    std::vector<wchar_t> value;
    if (RegQueryValueExW(key, kPendingRenames, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        type == REG_MULTI_SZ && size > 0) {
        value.resize(size / sizeof(wchar_t) + 2, L'\0');
        if (RegQueryValueExW(key, kPendingRenames, nullptr, &type, reinterpret_cast<BYTE*>(value.data()),
                             &size) != ERROR_SUCCESS)
            value.clear();
    }
    // Pairs of source and target, each ending in a zero; an empty target deletes the source.
    std::vector<std::wstring> strings;
    for (size_t i = 0; i < size / sizeof(wchar_t) && i < value.size();) {
        std::wstring text(&value[i]);
        i += text.size() + 1;
        strings.push_back(text);
    }
    while (!strings.empty() && strings.back().empty() && strings.size() % 2)
        strings.pop_back(); // the list's closing zero
    std::wstring kept;
    bool dropped = false;
    for (size_t i = 0; i + 1 < strings.size(); i += 2) {
        std::wstring source = strings[i];
        if (source.rfind(L"\\??\\", 0) == 0) source.erase(0, 4);
        if (strings[i + 1].empty() && script::sameFilePath(source, path)) {
            dropped = true;
            continue;
        }
        kept += strings[i] + L'\0' + strings[i + 1] + L'\0';
    }
    if (dropped) {
        std::vector<BYTE> original(reinterpret_cast<const BYTE*>(value.data()),
                                   reinterpret_cast<const BYTE*>(value.data()) + size);
        HKEY root = m_system.machineRoot;
        m_journal.changed([root, original] {
            HKEY k = nullptr;
            if (RegOpenKeyExW(root, kSessionManagerKey, 0, KEY_SET_VALUE, &k) != ERROR_SUCCESS) return;
            RegSetValueExW(k, kPendingRenames, 0, REG_MULTI_SZ, original.data(),
                           static_cast<DWORD>(original.size()));
            RegCloseKey(k);
        });
        if (kept.empty()) {
            RegDeleteValueW(key, kPendingRenames);
        } else {
            kept += L'\0';
            RegSetValueExW(key, kPendingRenames, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(kept.data()),
                           static_cast<DWORD>(kept.size() * sizeof(wchar_t)));
        }
    }
    RegCloseKey(key);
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
        // The uninstaller and its count only go in with its script in place: written once the
        // program files (among them the script) are there.
        if (section.removeSection && !m_uninstallScriptTried) writeUninstallScript();
        auto entries = script::readEntries(m_script, section.name);
        if (entries.empty()) continue;
        // Without its folder no program file can go in; createProgramDir told why.
        if (section.folder == &m_programFolder && !m_programFolderReady) continue;
        progress(setup_text::kCopying);
        for (const auto& entry : entries) {
            std::wstring target;
            if (!entry.valueValid || !script::isPlainFileName(entry.name)) {
                reportScriptError(section.name, entry);
            } else if (isUninstallerFile(section.name, entry.name) && !m_uninstallScriptWritten) {
                // Left out: no uninstall script would tell it what to remove.
            } else if (script::isHandled(entry.value, m_selection)) {
                if (!script::isAbsolutePath(*section.folder + L"\\")) {
                    // The target folder is not usable (empty or relative).
                    reportError(script::formatText(script::loadText(setup_text::kCopyError), {entry.name}),
                                true, ERROR_BAD_PATHNAME);
                } else if (!script::joinScriptPath(*section.folder, entry.name, &target)) {
                    reportScriptError(section.name, entry); // the joined path would be too long
                } else {
                    keepAtRestart(target);
                    std::wstring source = m_setupFolder + entry.name;
                    bool inPlace = true; // copied, or kept as the newer or same version
                    if (isNewerFile(source, target) && (!m_journal.fileWillChange(target) ||
                                                        !CopyFileW(source.c_str(), target.c_str(), FALSE))) {
                        DWORD error = GetLastError();
                        inPlace = false;
                        reportError(
                            script::formatText(script::loadText(setup_text::kCopyError), {entry.name}), true,
                            error);
                    }
                    // Counted only for a file that is there for this installation.
                    bool raised = false;
                    if (inPlace && section.removeSection &&
                        counts.increment(target, previouslyCounted(section.removeSection, entry.name),
                                         &raised) &&
                        raised)
                        m_journal.countRaised(m_system.machineRoot, target);
                }
            }
            if (m_aborted) return;
        }
    }
}

void SetupEngine::registerPlugins() {
    auto entries = script::readEntries(m_script, kRegister);
    if (entries.empty() || !m_programFolderReady) return;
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
                // The wizard stays responsive meanwhile; a run past the limit is a failed
                // registration.
                auto result =
                    script::runAndWait(script::regsvr32CommandLine(m_programFolder, L"/s", entry.name),
                                       m_system.registrationTimeoutMs, true);
                if (!result.started) {
                    reportError(errorText, true, result.error);
                } else if (result.timedOut) {
                    reportError(errorText, true, ERROR_TIMEOUT);
                } else if (result.exitCode != 0) {
                    reportError(errorText, false);
                } else if (m_journal.madeByRun(path)) {
                    // A file that was there before keeps its registration after a stop.
                    std::wstring folder = m_programFolder, name = entry.name;
                    DWORD limit = m_system.registrationTimeoutMs;
                    m_journal.registered([folder, name, limit] {
                        script::runAndWait(script::regsvr32CommandLine(folder, L"/u /s", name), limit, true);
                    });
                }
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
            bool tiesToUninstaller =
                root.machine && (entry.name == kUninstallKeyEntry || entry.name == kInstallFolderKeyEntry);
            // The uninstall entry and the install folder only with the uninstall script in place:
            // the software panel would list what nothing can remove.
            if (tiesToUninstaller && m_uninstallScriptTried && !m_uninstallScriptWritten) continue;
            if (root.machine && entry.name == kUninstallKeyEntry) m_uninstallKey = entry.value;
            if (root.machine && entry.name == kInstallFolderKeyEntry) m_installFolderKey = entry.value;
            HKEY key = nullptr;
            if (m_journal.createKey(root.key, entry.value, &key) != ERROR_SUCCESS) continue;
            RegCloseKey(key);
            for (const auto& value : m_script.readSection(entry.name))
                if (value.hasValue) m_journal.setString(root.key, entry.value, value.name, value.value);
        }
    }
}

void SetupEngine::writeUninstallScript() {
    m_uninstallScriptTried = true;
    m_uninstallScriptWritten = false;
    if (!m_programFolderReady) return; // createProgramDir told why
    std::wstring scriptPath = uninstallScriptPath();
    forms::IniFile uninstallScript(scriptPath);
    if (!m_journal.fileWillChange(scriptPath)) {
        DWORD error = GetLastError();
        reportError(script::formatText(script::loadText(setup_text::kUninstallInfoError), {scriptPath}), true,
                    error);
        return;
    }
    const std::pair<const wchar_t*, std::wstring> values[] = {
        {kProgDir, m_programFolder},
        {kVstDir, m_vstFolder},
        {kDoVst, m_vstChosen ? L"1" : L"0"},
        {kDoDirectX, m_directXChosen ? L"1" : L"0"},
    };
    for (const auto& value : values) {
        if (!uninstallScript.writeString(kProduct, value.first, value.second)) {
            DWORD error = GetLastError();
            reportError(script::formatText(script::loadText(setup_text::kUninstallInfoError), {scriptPath}),
                        true, error);
            return;
        }
    }
    if (!script::writeCreatedFolders(uninstallScript, m_createdFolders)) {
        DWORD error = GetLastError();
        reportError(script::formatText(script::loadText(setup_text::kUninstallInfoError), {scriptPath}), true,
                    error);
        return;
    }
    // Writes go through the profile cache; make sure they reached the file.
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, scriptPath.c_str());
    m_uninstallScriptWritten = forms::IniFile(scriptPath).readString(kProduct, kProgDir) == m_programFolder;
    if (!m_uninstallScriptWritten)
        reportError(script::formatText(script::loadText(setup_text::kUninstallInfoError), {scriptPath}), true,
                    ERROR_WRITE_FAULT);
}

void SetupEngine::writeUninstallInfo() {
    if (!m_uninstallScriptTried) writeUninstallScript();
    // No uninstall entry for a script that is not there: the software panel would list an
    // installation that nothing can remove.
    if (!m_uninstallScriptWritten) return;
    std::wstring scriptPath = uninstallScriptPath();
    auto writeValue = [&](const std::wstring& keyPath, const wchar_t* name, const std::wstring& text) {
        return m_journal.setString(m_system.machineRoot, keyPath, name, text);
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
