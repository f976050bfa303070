// The uninstaller apart from its window: reading the uninstall script and removing what it
// lists. The window drives it through UninstallUi.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ini_file.h"
#include "install_script.h"

namespace uninstall {

// Where the uninstaller works: the installation programs' system, and what the uninstaller asks
// of it beyond the setup.
struct UninstallSystem : script::InstallSystem {
    int platformId = -1;      // VER_PLATFORM_WIN32_NT or other; -1: the system's
    std::wstring runningFile; // the uninstaller's own running file; empty: this program's
};

// What the run shows; called on the user-interface thread.
class UninstallUi {
public:
    virtual ~UninstallUi() = default;
    // Progress text in the window, painted at once.
    virtual void showProgress(const std::wstring& text) = 0;
    // An error (OK button); the run goes on.
    virtual void showError(const std::wstring& text) = 0;
    // The question whether to delete a shared file nobody uses any more; true for Yes.
    virtual bool askDeleteCommonFile(const std::wstring& text, const std::wstring& caption) = 0;
};

enum class UninstallLoad { Ok, NoArgument, ScriptNotFound, InvalidScript };

class UninstallEngine {
public:
    explicit UninstallEngine(UninstallSystem system = UninstallSystem());

    // `arguments` without the program's name: the uninstall script's path and optionally "/s".
    // A relative script path is taken from the current folder, once, here.
    UninstallLoad load(const std::vector<std::wstring>& arguments);

    const std::wstring& productName() const { return m_name; }
    const std::wstring& scriptPath() const { return m_scriptPath; }
    const std::wstring& programFolder() const { return m_programFolder; }
    const std::wstring& vstFolder() const { return m_vstFolder; }
    uint32_t selection() const { return m_selection; }
    bool silent() const { return m_silent; }
    bool incomplete() const { return m_incomplete; }

    // Unregisters, deletes the files and keys, the script and the emptied folders that the
    // setup made, and lets go of the uninstaller's own file.
    void run(UninstallUi& ui);
    // The window's text after the run.
    std::wstring summaryText() const;

    // The steps, in the order run() calls them.
    void unregisterPlugins();
    void deleteFiles();
    void deleteRegistryKeys();
    void deleteScript();
    void removeProgramDirs();
    void releaseOwnFile();

    // The uninstaller's file in the Windows folder, whose shared-use count it lowers.
    std::wstring ownFilePath() const;

    // Removes `folder` and its parents while they are empty, up to but not including the folder
    // that lies directly in the root of the drive (or share).
    static void removeEmptyFolders(const std::wstring& folder);
    // Calls `visit` for `folder` and each of its parents, deepest first, down to but not
    // including the folder that lies directly in the root of the drive (or share).
    static void forEachProgramLevel(const std::wstring& folder,
                                    const std::function<void(const std::wstring&)>& visit);
    // Asks the system to delete `path` at its next start: on NT by a delayed move, otherwise by
    // the entry NUL=path in [Rename] of WININIT.INI in `windowsFolder`.
    static bool scheduleDeleteAtRestart(const std::wstring& path, bool nt, const std::wstring& windowsFolder);

    // Files that were in use and folders that only they kept from being removed, scheduled for
    // deletion at the next start, in the order they were scheduled (files before their folders).
    const std::vector<std::wstring>& deletedAtRestart() const { return m_deletedAtRestart; }

private:
    void showError(const std::wstring& text);
    void progress(UINT textId);
    bool deleteFile(const std::wstring& path, const std::wstring& name, bool report);
    bool isNt() const;
    // Whether `folder` holds nothing but what is already scheduled for deletion at restart.
    bool holdsOnlyDeletedAtRestart(const std::wstring& folder) const;
    bool isDeletedAtRestart(const std::wstring& path) const;

    UninstallSystem m_system;
    forms::IniFile m_script{std::wstring()};
    UninstallUi* m_ui = nullptr;
    std::wstring m_scriptPath, m_name, m_programFolder, m_vstFolder;
    std::wstring m_windowsFolder, m_systemFolder, m_runningFile;
    std::vector<std::wstring> m_deletedAtRestart;
    std::vector<std::wstring> m_createdFolders; // the setup's record, outermost first
    bool m_hasCreatedRecord = false;
    uint32_t m_selection = 0;
    bool m_silent = false;
    bool m_incomplete = false;
};

} // namespace uninstall
