#include "uninstall_engine.h"

#include "install_script.h"
#include "install_text.h"
#include "process.h"
#include "shared_counts.h"
#include "uninstall_strings.h"

namespace uninstall {

using namespace script::names;
using script::formatText;
using script::loadText;

UninstallEngine::UninstallEngine(UninstallSystem system) : m_system(std::move(system)) {}

UninstallLoad UninstallEngine::load(const std::vector<std::wstring>& arguments) {
    if (arguments.empty() || arguments[0].empty()) return UninstallLoad::NoArgument;
    wchar_t buffer[MAX_PATH + 1] = {};
    m_windowsFolder = m_system.windowsFolder;
    if (m_windowsFolder.empty() && GetWindowsDirectoryW(buffer, MAX_PATH)) m_windowsFolder = buffer;
    m_systemFolder = m_system.systemFolder;
    if (m_systemFolder.empty() && GetSystemDirectoryW(buffer, MAX_PATH)) m_systemFolder = buffer;
    m_runningFile = m_system.runningFile;
    if (m_runningFile.empty() && GetModuleFileNameW(nullptr, buffer, MAX_PATH)) m_runningFile = buffer;

    // The profile functions would look for a relative name in the Windows folder: resolve it
    // against the current folder once, and use only the full path from here on.
    DWORD length = GetFullPathNameW(arguments[0].c_str(), MAX_PATH, buffer, nullptr);
    if (length == 0 || length >= MAX_PATH) return UninstallLoad::ScriptNotFound;
    m_scriptPath.assign(buffer, length);
    m_script = forms::IniFile(m_scriptPath);
    if (!m_script.exists()) return UninstallLoad::ScriptNotFound;

    m_name = m_script.readString(kProduct, kName);
    std::wstring progDir = m_script.readString(kProduct, kProgDir);
    m_vstFolder = m_script.readString(kProduct, kVstDir);
    m_selection = script::uninstallSelection(script::readFlag(m_script, kProduct, kDoVst),
                                             script::readFlag(m_script, kProduct, kDoDirectX),
                                             script::readFlag(m_script, kProduct, kDoHelp));
    // The program folder must be a full path below a drive's root: its files are deleted and
    // its emptied folders removed.
    if (m_name.empty() || !script::normaliseFolder(progDir, &m_programFolder) ||
        script::isDriveRoot(m_programFolder) || !script::isAbsolutePath(progDir))
        return UninstallLoad::InvalidScript;

    m_hasCreatedRecord = script::readCreatedFolders(m_script, &m_createdFolders);
    m_silent = arguments.size() == 2 && arguments[1] == L"/s";
    m_incomplete = false;
    m_deletedAtRestart.clear();
    return UninstallLoad::Ok;
}

void UninstallEngine::run(UninstallUi& ui) {
    m_ui = &ui;
    unregisterPlugins();
    deleteFiles();
    deleteRegistryKeys();
    deleteScript();
    removeProgramDirs();
    releaseOwnFile();
    m_ui = nullptr;
}

std::wstring UninstallEngine::summaryText() const {
    return formatText(loadText(m_incomplete ? uninstall_text::kIncomplete : uninstall_text::kComplete),
                      {m_name});
}

void UninstallEngine::showError(const std::wstring& text) {
    m_incomplete = true;
    if (m_ui) m_ui->showError(text);
}

void UninstallEngine::progress(UINT textId) {
    if (m_ui) m_ui->showProgress(loadText(textId));
}

void UninstallEngine::unregisterPlugins() {
    auto entries = script::readEntries(m_script, kUnregister);
    if (entries.empty()) return;
    progress(uninstall_text::kUnregistering);
    for (const auto& entry : entries) {
        std::wstring path;
        if (!entry.valueValid || !script::joinScriptPath(m_programFolder, entry.name, &path)) {
            showError(formatText(loadText(uninstall_text::kScriptEntryError),
                                 {L"[" + std::wstring(kUnregister) + L"] " + entry.name}));
            continue;
        }
        if (!script::isHandled(entry.value, m_selection)) continue;
        // The window stays responsive meanwhile; a run past the limit is ended and reported.
        auto result = script::runAndWait(script::regsvr32CommandLine(m_programFolder, L"/u /s", entry.name),
                                         m_system.registrationTimeoutMs, true);
        if (!result.started || result.timedOut || result.exitCode != 0)
            showError(formatText(loadText(uninstall_text::kUnregisterError), {entry.name}));
    }
}

bool UninstallEngine::deleteFile(const std::wstring& path, const std::wstring& name, bool report) {
    if (DeleteFileW(path.c_str())) return true;
    DWORD error = GetLastError();
    // A file that a running program holds (a host with the plug-in loaded) cannot go now: the
    // system deletes it at its next start, as the summary tells the user. A read-only file is
    // refused for another reason and stays an error.
    DWORD attributes = GetFileAttributesW(path.c_str());
    bool inUse =
        (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) &&
        attributes != INVALID_FILE_ATTRIBUTES &&
        !(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY));
    if (inUse && isNt() && scheduleDeleteAtRestart(path, true, m_windowsFolder)) {
        m_deletedAtRestart.push_back(path);
        return true;
    }
    if (report) showError(formatText(loadText(uninstall_text::kDeleteError), {name}));
    return false;
}

bool UninstallEngine::isNt() const {
    if (m_system.platformId >= 0) return m_system.platformId == VER_PLATFORM_WIN32_NT;
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    return !GetVersionExW(&info) || info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

bool UninstallEngine::isDeletedAtRestart(const std::wstring& path) const {
    for (const auto& scheduled : m_deletedAtRestart)
        if (script::sameFilePath(scheduled, path)) return true;
    return false;
}

bool UninstallEngine::holdsOnlyDeletedAtRestart(const std::wstring& folder) const {
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    bool only = true;
    do {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        if (!isDeletedAtRestart(folder + L"\\" + name)) only = false;
    } while (only && FindNextFileW(search, &found));
    FindClose(search);
    return only;
}

void UninstallEngine::deleteFiles() {
    struct Section {
        const wchar_t* name;
        const std::wstring* folder;
        bool byMode; // false: RemoveVSTFiles, always deleted
    };
    const Section sections[] = {
        {kRemoveVstFiles, &m_vstFolder, false},
        {kRemoveProgFiles, &m_programFolder, true},
        {kRemoveWinFiles, &m_windowsFolder, true},
        {kRemoveSystemFiles, &m_systemFolder, true},
    };
    script::SharedCounts counts(m_system.machineRoot);
    const std::wstring ownFile = ownFilePath();
    for (const auto& section : sections) {
        auto entries = script::readEntries(m_script, section.name);
        if (entries.empty()) continue;
        progress(uninstall_text::kDeleting);
        std::wstring folder;
        bool folderValid = script::normaliseFolder(*section.folder, &folder) &&
                           !script::isDriveRoot(folder) && script::isAbsolutePath(*section.folder);
        bool folderErrorShown = false;
        for (const auto& entry : entries) {
            if (!entry.valueValid || !script::isPlainFileName(entry.name)) {
                showError(formatText(loadText(uninstall_text::kScriptEntryError),
                                     {L"[" + std::wstring(section.name) + L"] " + entry.name}));
                continue;
            }
            if (!script::isHandled(entry.value, m_selection)) continue;
            if (!folderValid) {
                // An empty or relative folder would make the names relative to the current
                // folder or the drive's root: nothing of this section is touched.
                if (!folderErrorShown)
                    showError(formatText(loadText(uninstall_text::kVstFolderError), {*section.folder}));
                folderErrorShown = true;
                continue;
            }
            std::wstring path;
            if (!script::joinScriptPath(folder, entry.name, &path)) {
                showError(formatText(loadText(uninstall_text::kDeleteError), {entry.name}));
                continue;
            }
            // The uninstaller's own file is let go once, at the end of the run.
            if (script::sameFilePath(path, ownFile) || script::sameFilePath(path, m_runningFile)) continue;
            if (!section.byMode) {
                deleteFile(path, entry.name, true);
                continue;
            }
            switch (script::removalMode(entry.value)) {
            case script::kDelete:
                deleteFile(path, entry.name, true);
                break;
            case script::kDeleteQuietly:
                deleteFile(path, entry.name, false);
                break;
            case script::kDeleteShared:
                if (counts.decrement(path) == script::SharedCounts::Lowered::Zero)
                    deleteFile(path, entry.name, true);
                break;
            case script::kAskDeleteShared:
                if (counts.decrement(path) == script::SharedCounts::Lowered::Zero && m_ui &&
                    m_ui->askDeleteCommonFile(
                        formatText(loadText(uninstall_text::kCommonFileQuestion), {path}),
                        loadText(uninstall_text::kCommonFileCaption)))
                    deleteFile(path, entry.name, true);
                break;
            default:
                break;
            }
        }
    }
}

void UninstallEngine::deleteRegistryKeys() {
    const std::pair<const wchar_t*, HKEY> roots[] = {{kRemoveMachineKeys, m_system.machineRoot},
                                                     {kRemoveUserKeys, m_system.userRoot}};
    for (const auto& root : roots) {
        auto lines = m_script.readSection(root.first);
        if (lines.empty()) continue;
        progress(uninstall_text::kCleaningRegistry);
        for (const auto& line : lines) {
            // The whole line, also after a "=": a key name may hold one, and a key path is all the
            // line can mean here.
            std::wstring path = line.hasValue ? line.name + L"=" + line.value : line.name;
            // An empty path would delete the root key itself.
            if (path.empty() || path.front() == L'\\') continue;
            RegDeleteKeyW(root.second, path.c_str());
        }
    }
}

void UninstallEngine::deleteScript() {
    // Let the profile cache go before the file does.
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, m_scriptPath.c_str());
    DeleteFileW(m_scriptPath.c_str());
}

void UninstallEngine::removeProgramDirs() {
    const bool nt = !m_deletedAtRestart.empty() && isNt();
    auto remove = [&](const std::wstring& level) {
        if (RemoveDirectoryW(level.c_str()) || !nt) return;
        // A folder that only files in use keep is deleted at restart after them; the system
        // removes a folder then only when it is empty by that time.
        if (GetFileAttributesW(level.c_str()) != INVALID_FILE_ATTRIBUTES &&
            holdsOnlyDeletedAtRestart(level) && scheduleDeleteAtRestart(level, true, m_windowsFolder))
            m_deletedAtRestart.push_back(level);
    };
    // The folders the setup made, deepest first, and no others: not a folder the user had
    // made, and also one that lies directly in a drive's root. A script of an older setup has
    // no record: then the program folder's emptied levels go, as far as below the root level.
    if (m_hasCreatedRecord) {
        for (auto level = m_createdFolders.rbegin(); level != m_createdFolders.rend(); ++level)
            remove(*level);
    } else {
        forEachProgramLevel(m_programFolder, remove);
    }
}

std::wstring UninstallEngine::ownFilePath() const {
    return m_windowsFolder + L"\\" + kUninstallerFile;
}

void UninstallEngine::releaseOwnFile() {
    std::wstring path = ownFilePath();
    script::SharedCounts counts(m_system.machineRoot);
    // Also after a silent run: its file would stay for good with no count left to remove it.
    if (counts.decrement(path) != script::SharedCounts::Lowered::Zero) return;
    scheduleDeleteAtRestart(path, isNt(), m_windowsFolder);
}

void UninstallEngine::removeEmptyFolders(const std::wstring& folder) {
    forEachProgramLevel(folder, [](const std::wstring& level) { RemoveDirectoryW(level.c_str()); });
}

void UninstallEngine::forEachProgramLevel(const std::wstring& folder,
                                          const std::function<void(const std::wstring&)>& visit) {
    std::wstring current;
    if (!script::normaliseFolder(folder, &current)) return;
    const std::wstring root = script::rootOf(current + L"\\");
    if (root.empty()) return;
    while (current.size() + 1 > root.size()) {
        std::wstring parent = script::folderOf(current);
        // Stop at the folder that lies directly in the root; never loop on a path that does
        // not get shorter.
        if (parent.empty() || parent.size() >= current.size() || script::sameFilePath(parent + L"\\", root))
            break;
        visit(current);
        current = parent;
    }
}

bool UninstallEngine::scheduleDeleteAtRestart(const std::wstring& path, bool nt,
                                              const std::wstring& windowsFolder) {
    if (nt) return MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != FALSE;
    std::wstring wininit = windowsFolder + L"\\WININIT.INI";
    bool ok = WritePrivateProfileStringW(L"Rename", L"NUL", path.c_str(), wininit.c_str()) != FALSE;
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, wininit.c_str());
    return ok;
}

} // namespace uninstall
