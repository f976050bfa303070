// The setup apart from its windows: reading the setup script and what the system offers at
// start, and the installation run. The wizard drives it through InstallUi.
#pragma once

#include <windows.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "install_journal.h"
#include "install_script.h"

namespace setup {

// Where the setup writes.
using SetupSystem = script::InstallSystem;

// What the run shows; called on the user-interface thread.
class InstallUi {
public:
    virtual ~InstallUi() = default;
    // The progress text of the run's page, painted at once.
    virtual void showProgress(const std::wstring& text) = 0;
    // An error with the question whether to stop (Yes/No, owned by the wizard); true for Yes.
    virtual bool askStop(const std::wstring& message) = 0;
};

enum class SetupLoad { Ok, NoScript, InvalidScript };

class SetupEngine {
public:
    explicit SetupEngine(SetupSystem system = SetupSystem());

    // Reads "Setup.ini" in `setupFolder` and what the system offers: folders, the VST folder,
    // a previous installation.
    SetupLoad load(const std::wstring& setupFolder);

    const std::wstring& productName() const { return m_name; }
    const std::wstring& productKind() const { return m_kind; }
    const std::wstring& setupFolder() const { return m_setupFolder; } // with a trailing backslash
    const std::wstring& windowsFolder() const { return m_windowsFolder; }
    const std::wstring& systemFolder() const { return m_systemFolder; }
    // The [License] lines, bounded: the edit control that shows them takes seconds per few
    // thousand characters of one line.
    const std::vector<std::wstring>& licenceLines() const { return m_licence; }
    static constexpr size_t kLicenceLineLimit = 2000;   // characters of one line
    static constexpr size_t kLicenceTotalLimit = 32000; // characters of all lines
    static std::vector<std::wstring> boundLicence(std::vector<std::wstring> lines);
    bool previousInstallation() const { return m_previousFound; }
    const std::wstring& previousScript() const { return m_previousScript; }

    const std::wstring& vstFolder() const { return m_vstFolder; }
    void setVstFolder(const std::wstring& folder) { m_vstFolder = folder; }
    const std::wstring& programFolder() const { return m_programFolder; }
    void setProgramFolder(const std::wstring& folder) { m_programFolder = folder; }
    // The longest program folder (characters, no trailing backslash) that the system can create
    // and that every program file of the script fits in.
    size_t programFolderLimit() const { return m_programFolderLimit; }
    bool programFolderFits(const std::wstring& folder) const;
    // The message that refuses a folder over the limit.
    std::wstring folderTooLongText() const;

    void setChoice(bool directXChosen, bool vstChosen);
    bool vstChosen() const { return m_vstChosen; }
    bool directXChosen() const { return m_directXChosen; }
    uint32_t selection() const { return m_selection; }

    // The whole run: program folder, files, registration, registry keys, uninstall information;
    // each step only while the run is not aborted. A stopped run takes back everything it did.
    void runInstallation(InstallUi& ui);
    bool errorOccurred() const { return m_errorOccurred; }
    bool aborted() const { return m_aborted; }
    // Whether the uninstall script was written into the program folder: without it nothing of
    // the uninstall entry and the uninstaller is installed.
    bool uninstallScriptWritten() const { return m_uninstallScriptWritten; }
    // The finish page's text for the run's outcome: aborted, failed (no uninstall script),
    // finished with errors, or success.
    std::wstring finishText() const;

    // Whether `source` is to be copied over `target`: no target, a side without version
    // information, or a greater version of the source (unsigned over the 64-bit version).
    static bool isNewerFile(const std::wstring& source, const std::wstring& target);

    // The steps, in the order runInstallation calls them.
    void createProgramDir();
    void copyFiles();
    void registerPlugins();
    void addRegistryKeys();
    void writeUninstallInfo();
    // The uninstall script's [Product] entries; run by copyFiles once the program files are in
    // place, and by writeUninstallInfo when that has not happened.
    void writeUninstallScript();

    // Takes back what the steps did so far (runInstallation does it after a stop).
    void rollBack();

    // The VST host whose App Paths key names no program file: counted as not installed; its
    // name for the finish page's note, empty when none was passed over.
    const std::wstring& vstHostWithoutProgram() const { return m_vstHostWithoutProgram; }
    // The folders this installation made for the program folder, outermost first (with those a
    // previous installation into the same folder made).
    const std::vector<std::wstring>& createdFolders() const { return m_createdFolders; }

    const std::wstring& uninstallKey() const { return m_uninstallKey; }
    const std::wstring& installFolderKey() const { return m_installFolderKey; }
    std::wstring uninstallScriptPath() const;

private:
    // Shows an error and asks whether to stop; `code` is the error of the failing call, shown
    // with its system text when `withSystemText`. After an abort nothing is asked any more.
    void reportError(const std::wstring& text, bool withSystemText, DWORD code = 0);
    void reportScriptError(const std::wstring& section, const script::ScriptEntry& entry);
    void progress(UINT textId);
    std::wstring outcomeText() const;
    bool previouslyCounted(const std::wstring& section, const std::wstring& fileName) const;
    bool isUninstallerFile(const std::wstring& section, const std::wstring& fileName) const;
    // Takes back a deletion at the next start that an earlier uninstall asked for `path` (a file
    // that was in use then): it is being installed again.
    void keepAtRestart(const std::wstring& path);

    SetupSystem m_system;
    forms::IniFile m_script{std::wstring()};
    InstallUi* m_ui = nullptr;

    std::wstring m_name, m_kind, m_removeIni;
    std::wstring m_setupFolder, m_windowsFolder, m_systemFolder, m_programFilesFolder;
    std::wstring m_vstFolder, m_programFolder;
    std::vector<std::wstring> m_licence;
    bool m_previousFound = false;
    std::wstring m_previousScript;
    std::vector<std::wstring> m_previousCreated; // the previous script's record of its folders
    bool m_previousHasRecord = false;
    std::wstring m_vstHostWithoutProgram;
    std::vector<InstallJournal::NotRestored> m_notRestored; // told on the finish page
    std::vector<std::wstring> m_createdFolders;
    InstallJournal m_journal;
    // File names that the previous uninstall script lists in RemoveWinFiles and
    // RemoveSystemFiles, read at start: the run replaces that script before it counts.
    std::set<std::wstring> m_previousWinFiles, m_previousSystemFiles;

    bool m_vstChosen = true, m_directXChosen = true;
    uint32_t m_selection = script::setupSelection(true, true);
    bool m_errorOccurred = false, m_aborted = false;
    size_t m_programFolderLimit = MAX_PATH - 13;
    bool m_programFolderReady = true;    // created (or found) by createProgramDir
    bool m_uninstallScriptTried = false; // writeUninstallScript ran
    bool m_uninstallScriptWritten = false;
    std::wstring m_uninstallKey, m_installFolderKey;
};

} // namespace setup
