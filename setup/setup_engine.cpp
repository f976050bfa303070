#include "setup_engine.h"

#include <algorithm>

#include "install_text.h"
#include "setup_strings.h"

namespace setup {

using namespace script::names;

namespace {

constexpr wchar_t kCurrentVersionKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion";
constexpr wchar_t kAppPathsKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
constexpr wchar_t kDefaultVstFolder[] = L"C:\\Programme\\Steinberg\\Cubase VST\\vstplugins";

// A string value of `root`\`path` (the default value for an empty `name`); false when the key
// cannot be opened or the value is not a string of at most MAX_PATH characters.
bool readRegistryString(HKEY root, const wchar_t* path, const wchar_t* name, std::wstring* value,
                        bool* keyOpened) {
    HKEY key = nullptr;
    *keyOpened = RegOpenKeyExW(root, path, 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS;
    if (!*keyOpened) return false;
    wchar_t buffer[MAX_PATH + 1] = {};
    DWORD size = sizeof(buffer) - sizeof(wchar_t);
    DWORD type = 0;
    LONG result = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
    *value = std::wstring(buffer, size / sizeof(wchar_t));
    while (!value->empty() && value->back() == 0)
        value->pop_back();
    return true;
}

// The folder part of an App Paths value, with its trailing backslash ("" without one).
std::wstring appFolder(std::wstring program) {
    if (program.size() >= 2 && program.front() == L'"') {
        size_t close = program.find(L'"', 1);
        program = program.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1);
    }
    size_t slash = program.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : program.substr(0, slash + 1);
}

std::wstring upperName(const std::wstring& name) {
    std::wstring upper = name;
    if (!upper.empty()) CharUpperBuffW(&upper[0], static_cast<DWORD>(upper.size()));
    return upper;
}

std::set<std::wstring> sectionNames(const forms::IniFile& ini, const wchar_t* section) {
    std::set<std::wstring> names;
    for (const auto& line : ini.readSection(section))
        names.insert(upperName(line.name));
    return names;
}

} // namespace

SetupEngine::SetupEngine(SetupSystem system) : m_system(std::move(system)) {}

SetupLoad SetupEngine::load(const std::wstring& setupFolder) {
    setChoice(true, true);
    wchar_t buffer[MAX_PATH + 1] = {};
    m_windowsFolder = m_system.windowsFolder;
    if (m_windowsFolder.empty() && GetWindowsDirectoryW(buffer, MAX_PATH)) m_windowsFolder = buffer;
    m_systemFolder = m_system.systemFolder;
    if (m_systemFolder.empty() && GetSystemDirectoryW(buffer, MAX_PATH)) m_systemFolder = buffer;

    bool opened = false;
    if (!readRegistryString(m_system.machineRoot, kCurrentVersionKey, L"ProgramFilesDir",
                            &m_programFilesFolder, &opened) ||
        m_programFilesFolder.empty()) {
        DWORD length = ExpandEnvironmentStringsW(L"%ProgramFiles%", buffer, MAX_PATH);
        m_programFilesFolder =
            length && length < MAX_PATH && buffer[0] != L'%' ? buffer : L"C:\\Program Files";
    }
    while (!m_programFilesFolder.empty() && m_programFilesFolder.back() == L'\\')
        m_programFilesFolder.pop_back();

    // The VST folder of the first host whose App Paths key names its program by a full path. A
    // key without that (no default value, or a bare name) would give a relative folder: the host
    // counts as not installed, and the finish page says so.
    struct VstHost {
        const wchar_t* program;
        const wchar_t* plugins;
    };
    const VstHost hosts[] = {{L"Cubase.exe", L"vstplugins"}, {L"WaveLab.exe", L"System\\plugins"}};
    m_vstFolder.clear();
    m_vstHostWithoutProgram.clear();
    for (const auto& host : hosts) {
        std::wstring program;
        std::wstring key = std::wstring(kAppPathsKey) + host.program;
        bool found = readRegistryString(m_system.machineRoot, key.c_str(), L"", &program, &opened);
        std::wstring folder = found ? appFolder(program) : std::wstring();
        if (!folder.empty() && script::isAbsolutePath(folder)) {
            m_vstFolder = folder + host.plugins;
            break;
        }
        if (opened && m_vstHostWithoutProgram.empty()) m_vstHostWithoutProgram = host.program;
    }
    if (m_vstFolder.empty()) m_vstFolder = kDefaultVstFolder;

    m_setupFolder = setupFolder;
    if (m_setupFolder.empty() || m_setupFolder.back() != L'\\') m_setupFolder += L'\\';
    m_script = forms::IniFile(m_setupFolder + L"Setup.ini");
    if (!m_script.exists()) return SetupLoad::NoScript;

    m_name = m_script.readString(kProduct, kName);
    m_kind = m_script.readString(kProduct, kKind);
    m_removeIni = m_script.readString(kProduct, kRemoveIni);
    std::wstring progDir = m_script.readString(kProduct, kProgDir);
    m_licence.clear();
    // The whole line, also after a "=": a licence sentence may hold one, and the text is shown,
    // not looked up.
    for (const auto& line : m_script.readSection(kLicense))
        m_licence.push_back(line.hasValue ? line.name + L"=" + line.value : line.name);
    m_licence = boundLicence(std::move(m_licence));

    // Every program file must fit below the program folder; the system creates folders of at
    // most MAX_PATH - 12 characters with the terminating zero.
    size_t longestName = m_removeIni.size();
    for (const wchar_t* section : {kCopyProgFiles, kRegister})
        for (const auto& entry : script::readEntries(m_script, section))
            if (script::isPlainFileName(entry.name) && entry.name.size() < MAX_PATH)
                longestName = std::max(longestName, entry.name.size());
    m_programFolderLimit =
        std::min<size_t>(MAX_PATH - 13, MAX_PATH - 2 - std::min<size_t>(longestName, MAX_PATH - 2));

    // Without an uninstall-entry key the installation could not be removed again.
    m_uninstallKey = m_script.readString(kAddMachineKeys, kUninstallKeyEntry);
    if (m_name.empty() || m_uninstallKey.empty() || !script::isRelativeFolder(progDir) ||
        !script::isPlainFileName(m_removeIni))
        return SetupLoad::InvalidScript;

    // A previous installation: its uninstall entry names its uninstall script, whose folder is
    // offered again. An entry that is malformed or names no script counts as none.
    m_previousFound = false;
    m_previousScript.clear();
    m_previousWinFiles.clear();
    m_previousSystemFiles.clear();
    m_previousCreated.clear();
    m_previousHasRecord = false;
    m_createdFolders.clear();
    std::wstring uninstallString, previous, previousFolder;
    if (readRegistryString(m_system.machineRoot, m_uninstallKey.c_str(), kUninstallString, &uninstallString,
                           &opened) &&
        script::parseUninstallString(uninstallString, &previous) && forms::IniFile(previous).exists() &&
        script::normaliseFolder(script::folderOf(previous), &previousFolder) &&
        !script::isDriveRoot(previousFolder)) {
        m_previousFound = true;
        m_previousScript = previous;
        forms::IniFile previousIni(previous);
        m_previousWinFiles = sectionNames(previousIni, kRemoveWinFiles);
        m_previousSystemFiles = sectionNames(previousIni, kRemoveSystemFiles);
        m_previousHasRecord = script::readCreatedFolders(previousIni, &m_previousCreated);
        m_programFolder = previousFolder;
    } else {
        m_programFolder = m_programFilesFolder + L"\\" + progDir;
    }
    m_errorOccurred = m_aborted = false;
    m_programFolderReady = true;
    m_uninstallScriptTried = m_uninstallScriptWritten = false;
    return SetupLoad::Ok;
}

void SetupEngine::setChoice(bool directXChosen, bool vstChosen) {
    m_directXChosen = directXChosen;
    m_vstChosen = vstChosen;
    m_selection = script::setupSelection(vstChosen, directXChosen);
}

std::vector<std::wstring> SetupEngine::boundLicence(std::vector<std::wstring> lines) {
    const std::wstring cut = L" [...]";
    size_t total = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::wstring& line = lines[i];
        if (line.size() > kLicenceLineLimit) line = line.substr(0, kLicenceLineLimit) + cut;
        if (total + line.size() > kLicenceTotalLimit) {
            // The rest of the text is left out; the last line shown says so.
            line = line.substr(0, kLicenceTotalLimit - std::min(total, kLicenceTotalLimit)) + cut;
            lines.resize(i + 1);
            break;
        }
        total += line.size() + 2; // the line break the edit control shows
    }
    return lines;
}

bool SetupEngine::programFolderFits(const std::wstring& folder) const {
    std::wstring normalised;
    if (!script::normaliseFolder(folder, &normalised)) return folder.size() < MAX_PATH;
    return normalised.size() <= m_programFolderLimit;
}

std::wstring SetupEngine::folderTooLongText() const {
    return script::formatText(script::loadText(setup_text::kFolderTooLong),
                              {std::to_wstring(m_programFolderLimit)});
}

std::wstring SetupEngine::finishText() const {
    std::wstring note;
    if (!m_vstHostWithoutProgram.empty() && m_vstChosen)
        note = script::formatText(script::loadText(setup_text::kVstHostWithoutProgram),
                                  {m_vstHostWithoutProgram});
    // A file the stopped run could not put back is named with where its earlier version is.
    for (const auto& kept : m_notRestored)
        note += (note.empty() ? L"" : L"\n\n") +
                script::formatText(script::loadText(setup_text::kNotRestored), {kept.path, kept.keptAs});
    return note.empty() ? outcomeText() : outcomeText() + L"\n\n" + note;
}

std::wstring SetupEngine::outcomeText() const {
    if (m_aborted)
        return script::formatText(script::loadText(setup_text::kAborted), {m_name, m_kind, m_name, m_kind});
    if (m_uninstallScriptTried && !m_uninstallScriptWritten)
        return script::formatText(script::loadText(setup_text::kInstallationFailed),
                                  {m_name, m_kind, m_name, m_kind});
    if (m_errorOccurred)
        return script::formatText(script::loadText(setup_text::kFinishedWithErrors), {m_name, m_kind});
    return script::formatText(script::loadText(setup_text::kFinishText), {m_name, m_kind});
}

std::wstring SetupEngine::uninstallScriptPath() const {
    return m_programFolder + L"\\" + m_removeIni;
}

bool SetupEngine::isUninstallerFile(const std::wstring& section, const std::wstring& fileName) const {
    return (section == kCopyWinFiles || section == kCopySystemFiles) &&
           CompareStringOrdinal(fileName.c_str(), -1, kUninstallerFile, -1, TRUE) == CSTR_EQUAL;
}

bool SetupEngine::previouslyCounted(const std::wstring& section, const std::wstring& fileName) const {
    if (!m_previousFound) return false;
    const auto& names = section == kRemoveWinFiles ? m_previousWinFiles : m_previousSystemFiles;
    return names.count(upperName(fileName)) != 0;
}

void SetupEngine::reportError(const std::wstring& text, bool withSystemText, DWORD code) {
    m_errorOccurred = true;
    if (m_aborted || !m_ui) return;
    std::wstring message = text;
    if (withSystemText) message += L"\r\r\"" + script::systemMessage(code) + L"\"\r\r";
    message += script::loadText(setup_text::kTerminateQuestion).substr(0, 211);
    if (m_ui->askStop(message)) m_aborted = true;
}

void SetupEngine::reportScriptError(const std::wstring& section, const script::ScriptEntry& entry) {
    std::wstring line = L"[" + section + L"] " + entry.name;
    if (!entry.valueText.empty() || entry.valueValid) line += L"=" + entry.valueText;
    reportError(script::formatText(script::loadText(setup_text::kScriptEntryError), {line}), false);
}

void SetupEngine::progress(UINT textId) {
    if (m_ui) m_ui->showProgress(script::loadText(textId));
}

} // namespace setup
