// The installation run's outcome beyond the files it copies: a stopped run takes back all it did
// (folders, files, counts, registrations, keys and values) at every step, a shared-use count
// rises only for a file in place, the uninstall script records the folders the run made, a
// registration that hangs is ended, and a VST host registered without its program is passed over.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "install_text.h"
#include "setup_engine.h"
#include "setup_run_fixture.h"
#include "setup_strings.h"
#include "shared_counts.h"
#include "test_support.h"

using namespace test_support;
using namespace setup_test;

namespace {

std::string readAll(const std::wstring& path) {
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<unreadable>";
    std::string content;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0)
        content.append(buffer, read);
    CloseHandle(file);
    return content;
}

// Every folder and file below `folder`, with each file's content.
void listTree(const std::wstring& folder, const std::wstring& relative,
              std::map<std::string, std::string>* out) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        std::wstring path = folder + L"\\" + name, rel = relative + L"\\" + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            (*out)["dir " + narrow(rel)] = "";
            listTree(path, rel, out);
        } else {
            (*out)["file " + narrow(rel)] = readAll(path);
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

// Every key and value below `root`\`path`.
void listKeys(HKEY root, const std::wstring& path, std::map<std::string, std::string>* out) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.empty() ? nullptr : path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    (*out)["key " + narrow(path)] = "";
    for (DWORD i = 0;; ++i) {
        wchar_t name[512];
        DWORD nameLength = 512, type = 0, size = 0;
        BYTE data[2048];
        size = sizeof(data);
        if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
        (*out)["value " + narrow(path) + " : " + narrow(name)] =
            std::to_string(type) + ":" + std::string(reinterpret_cast<char*>(data), size);
    }
    std::vector<std::wstring> children;
    for (DWORD i = 0;; ++i) {
        wchar_t name[512];
        DWORD nameLength = 512;
        if (RegEnumKeyExW(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        children.push_back(name);
    }
    RegCloseKey(key);
    for (const auto& child : children)
        listKeys(root, path.empty() ? child : path + L"\\" + child, out);
}

// What the run's folders and registry hold, the pack folder left out.
class RollbackRun : public SetupRun {
protected:
    void SetUp() override {
        SetupRun::SetUp();
        // Windows has the shared-use key from the start.
        HKEY key = nullptr;
        RegCreateKeyExW(m_reg.machine(), script::kSharedDllsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr);
        RegCloseKey(key);
        CopyFileW((binFolder() + L"\\regsvr_failing.dll").c_str(), (m_setupDir + L"\\failing.dll").c_str(),
                  FALSE);
    }
    std::map<std::string, std::string> state() const {
        std::map<std::string, std::string> s;
        for (const auto* f : {&m_windows, &m_system, &m_programs})
            listTree(*f, f->substr(m_temp.path().size()), &s);
        listKeys(m_reg.machine(), L"", &s);
        listKeys(m_reg.user(), L"", &s);
        const std::wstring marker = markerKey(m_programs + L"\\pernitode\\Zeph-Line\\marker.dll");
        if (keyExists(HKEY_CURRENT_USER, marker)) s["registered marker.dll"] = "";
        return s;
    }
    static std::vector<std::string> differences(const std::map<std::string, std::string>& a,
                                                const std::map<std::string, std::string>& b) {
        std::vector<std::string> d;
        for (const auto& e : a)
            if (!b.count(e.first) || b.at(e.first) != e.second) d.push_back("changed or gone: " + e.first);
        for (const auto& e : b)
            if (!a.count(e.first)) d.push_back("new: " + e.first);
        return d;
    }
    std::string rollbackScript() {
        return script("ZephRem.ini=1\nRegsvr32.exe=1\nplugin.dll=4\nmarker.dll=4\nfailing.dll=4\n",
                      "marker.dll=4\nfailing.dll=4\n");
    }
};

// Nothing of the kept-aside copies stays in the temporary folder.
size_t asideFolders() {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    WIN32_FIND_DATAW data;
    std::wstring pattern =
        std::wstring(temp) + L"ZephSetup-" + std::to_wstring(GetCurrentProcessId()) + L"-*";
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return 0;
    size_t n = 0;
    do
        ++n;
    while (FindNextFileW(find, &data));
    FindClose(find);
    return n;
}

} // namespace

// A stop at any step leaves the folders and the registry as the run found them: after a fresh
// start, and over a previous installation (whose files come back as they were).
TEST_F(RollbackRun, StopAtEveryStepTakesBackTheRun) {
    writeScript(rollbackScript());
    // The step that fails: a file of the pack that is missing, or the failing registration.
    const char* steps[] = {"ZephRem.ini", "Regsvr32.exe", "plugin.dll", "marker.dll",
                           "ZephRem.exe", "shared.dll",   "sys.dll",    "registration"};
    for (bool previous : {false, true}) {
        RegDeleteTreeW(m_reg.machine(), nullptr);
        RegDeleteTreeW(m_reg.user(), nullptr);
        removeTree(m_programs);
        makeFolders(m_programs);
        setRegString(m_reg.machine(), kCurrentVersion, L"ProgramFilesDir", m_programs);
        HKEY key = nullptr;
        RegCreateKeyExW(m_reg.machine(), script::kSharedDllsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr);
        RegCloseKey(key);
        DeleteFileW((m_windows + L"\\ZephRem.exe").c_str());
        DeleteFileW((m_windows + L"\\shared.dll").c_str());
        DeleteFileW((m_system + L"\\sys.dll").c_str());
        if (previous) {
            // A complete installation of the same pack without the failing registration.
            writeScript(
                script("ZephRem.ini=1\nRegsvr32.exe=1\nplugin.dll=4\nmarker.dll=4\n", "marker.dll=4\n"));
            setup::SetupEngine first(system());
            ASSERT_EQ(first.load(m_setupDir), setup::SetupLoad::Ok);
            ScriptedUi ui;
            first.runInstallation(ui);
            ASSERT_FALSE(first.errorOccurred());
            writeScript(rollbackScript());
        }
        for (const char* step : steps) {
            const std::string caseName =
                std::string(step) + (previous ? ", over a previous installation" : "");
            const std::wstring missing = m_setupDir + L"\\" + std::wstring(step, step + strlen(step));
            const bool fileStep = std::string(step) != "registration";
            std::string content;
            if (fileStep) {
                content = readAll(missing);
                MoveFileW(missing.c_str(), (missing + L".away").c_str());
            }
            // The pack's plain files differ from the installed ones: a reinstall replaces them.
            for (const char* name : {"ZephRem.exe", "plugin.dll", "shared.dll", "sys.dll"}) {
                std::wstring path = m_setupDir + L"\\" + std::wstring(name, name + strlen(name));
                if (fileExists(path)) writeFile(path, std::string("newer ") + name + " " + step);
            }
            const auto before = state();
            setup::SetupEngine engine(system());
            ASSERT_EQ(engine.load(m_setupDir), setup::SetupLoad::Ok) << "case " << caseName;
            EXPECT_EQ(engine.previousInstallation(), previous) << "case " << caseName;
            ScriptedUi ui;
            ui.answers = {true};
            engine.runInstallation(ui);
            EXPECT_TRUE(engine.aborted()) << "case " << caseName;
            EXPECT_EQ(ui.errors.size(), 1u) << "case " << caseName;
            for (const auto& d : differences(before, state()))
                ADD_FAILURE() << "case " << caseName << ": " << d;
            EXPECT_EQ(asideFolders(), 0u) << "case " << caseName;
            if (fileStep) MoveFileW((missing + L".away").c_str(), missing.c_str());
        }
    }
}

// A replaced file that the roll-back cannot put back (another program holds it) keeps its earlier
// version aside, and the finish page names both; every other file comes back.
TEST_F(RollbackRun, FileThatCannotBePutBackKeepsItsEarlierVersion) {
    writeScript(script("ZephRem.ini=1\nRegsvr32.exe=1\nplugin.dll=4\nmarker.dll=4\n", "marker.dll=4\n"));
    {
        setup::SetupEngine first(system());
        ASSERT_EQ(first.load(m_setupDir), setup::SetupLoad::Ok);
        ScriptedUi ui;
        first.runInstallation(ui);
        ASSERT_FALSE(first.errorOccurred());
    }
    const std::wstring installed = m_programs + L"\\pernitode\\Zeph-Line\\plugin.dll";
    const std::string earlier = readAll(installed);
    writeFile(m_setupDir + L"\\plugin.dll", "newer plugin.dll");
    writeScript(rollbackScript());

    // Stops at the failing registration, with the new plugin.dll in place and held.
    struct HoldingUi : ScriptedUi {
        std::wstring path;
        HANDLE held = INVALID_HANDLE_VALUE;
        bool askStop(const std::wstring& message) override {
            held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            return ScriptedUi::askStop(message);
        }
    } ui;
    ui.path = installed;
    ui.answers = {true};
    setup::SetupEngine engine(system());
    ASSERT_EQ(engine.load(m_setupDir), setup::SetupLoad::Ok);
    engine.runInstallation(ui);
    ASSERT_NE(ui.held, INVALID_HANDLE_VALUE);
    CloseHandle(ui.held);
    ASSERT_TRUE(engine.aborted());

    const std::wstring finish = engine.finishText();
    const std::wstring prefix = installed + L" could not be put back as it was before the installation: "
                                            L"its earlier version is kept as ";
    size_t at = finish.find(prefix);
    ASSERT_NE(at, std::wstring::npos) << narrow(finish);
    std::wstring keptAs = finish.substr(at + prefix.size());
    keptAs = keptAs.substr(0, keptAs.find(L'\n'));
    ASSERT_FALSE(keptAs.empty());
    ASSERT_EQ(keptAs.back(), L'.');
    keptAs.pop_back();
    EXPECT_EQ(readAll(keptAs), earlier) << "case the earlier version kept, " << narrow(keptAs);
    EXPECT_EQ(readAll(installed), "newer plugin.dll");
    EXPECT_EQ(readAll(m_programs + L"\\pernitode\\Zeph-Line\\marker.dll"),
              readAll(m_setupDir + L"\\marker.dll"))
        << "case an unchanged file stays";
    DeleteFileW(keptAs.c_str());
    RemoveDirectoryW(keptAs.substr(0, keptAs.rfind(L'\\')).c_str());
}

// A copy that fails raises no count; a kept file (same version) and a copied one do.
TEST_F(RollbackRun, CountRisesOnlyForAFileInPlace) {
    writeScript(script("ZephRem.ini=1\nRegsvr32.exe=1\n", ""));
    DeleteFileW((m_setupDir + L"\\shared.dll").c_str()); // its copy fails
    setup::SetupEngine engine(system());
    ASSERT_EQ(engine.load(m_setupDir), setup::SetupLoad::Ok);
    ScriptedUi ui; // every error answered "go on"
    engine.runInstallation(ui);
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_EQ(ui.errors[0].rfind(L"Error while copying file shared.dll", 0), 0u) << narrow(ui.errors[0]);
    EXPECT_EQ(readRegDword(m_reg.machine(), script::kSharedDllsKey, m_windows + L"\\shared.dll"), -1)
        << "case copy failed";
    EXPECT_EQ(readRegDword(m_reg.machine(), script::kSharedDllsKey, m_windows + L"\\ZephRem.exe"), 1)
        << "case copied";
    EXPECT_EQ(readRegDword(m_reg.machine(), script::kSharedDllsKey, m_system + L"\\sys.dll"), 1)
        << "case copied";
}

// The uninstall script names the folders the run made, outermost first; a reinstall into the
// same folder keeps the first installation's record.
TEST_F(RollbackRun, UninstallScriptRecordsTheFoldersTheRunMade) {
    writeScript(script("ZephRem.ini=1\nRegsvr32.exe=1\n", ""));
    const std::wstring made = m_programs + L"\\pernitode";
    const std::wstring prog = made + L"\\Zeph-Line";
    for (int run = 0; run < 2; ++run) {
        setup::SetupEngine engine(system());
        ASSERT_EQ(engine.load(m_setupDir), setup::SetupLoad::Ok);
        EXPECT_EQ(engine.previousInstallation(), run == 1);
        ScriptedUi ui;
        engine.runInstallation(ui);
        ASSERT_FALSE(engine.errorOccurred());
        std::vector<std::wstring> folders;
        ASSERT_TRUE(script::readCreatedFolders(forms::IniFile(prog + L"\\ZephRem.ini"), &folders))
            << "run " << run;
        ASSERT_EQ(folders.size(), 2u) << "run " << run;
        EXPECT_EQ(folders[0], made) << "run " << run;
        EXPECT_EQ(folders[1], prog) << "run " << run;
    }
    // Into a folder that is there already, nothing is recorded.
    RegDeleteTreeW(m_reg.machine(), L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
    setup::SetupEngine engine(system());
    ASSERT_EQ(engine.load(m_setupDir), setup::SetupLoad::Ok);
    makeFolders(m_temp / L"there");
    engine.setProgramFolder(m_temp / L"there");
    ScriptedUi ui;
    engine.runInstallation(ui);
    std::vector<std::wstring> folders{L"x"};
    ASSERT_TRUE(script::readCreatedFolders(forms::IniFile(m_temp / L"there\\ZephRem.ini"), &folders));
    EXPECT_TRUE(folders.empty());
}

namespace {

// A message-only window that notes whether a message reached it while the registration ran.
struct Witness {
    HWND window = nullptr;
    bool registering = false;
    bool seenWhileRegistering = false;
};
Witness g_witness;

LRESULT CALLBACK witnessProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP && g_witness.registering) g_witness.seenWhileRegistering = true;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

struct WitnessUi : ScriptedUi {
    void showProgress(const std::wstring& text) override {
        ScriptedUi::showProgress(text);
        g_witness.registering = text == script::loadText(setup_text::kRegistering);
        if (g_witness.registering) PostMessageW(g_witness.window, WM_APP, 0, 0);
    }
};

} // namespace

// A Regsvr32 that never ends: the run keeps handling the wizard's messages, ends the process at
// the limit and asks about it as about any failed registration.
TEST_F(SetupRun, RegistrationThatHangsIsEndedAtTheLimit) {
    writeScript(script("ZephRem.ini=1\nRegsvr32.exe=1\nmarker.dll=4\n", "marker.dll=4\n"));
    CopyFileW((binFolder() + L"\\regsvr_hang.exe").c_str(), (m_setupDir + L"\\Regsvr32.exe").c_str(), FALSE);
    WNDCLASSW wc{};
    wc.lpfnWndProc = witnessProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZephSetupWitness";
    RegisterClassW(&wc);
    g_witness = Witness();
    g_witness.window = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                       wc.hInstance, nullptr);
    ASSERT_NE(g_witness.window, nullptr);
    setup::SetupSystem s = system();
    s.registrationTimeoutMs = 500;
    setup::SetupEngine engine(s);
    ASSERT_EQ(engine.load(m_setupDir), setup::SetupLoad::Ok);
    WitnessUi ui;
    engine.runInstallation(ui);
    DestroyWindow(g_witness.window);
    EXPECT_TRUE(g_witness.seenWhileRegistering) << "case messages handled while Regsvr32 runs";
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_EQ(ui.errors[0].rfind(
                  script::formatText(script::loadText(setup_text::kRegisterError), {L"marker.dll"}), 0),
              0u)
        << narrow(ui.errors[0]);
    EXPECT_NE(ui.errors[0].find(script::systemMessage(ERROR_TIMEOUT)), std::wstring::npos)
        << narrow(ui.errors[0]);
    EXPECT_TRUE(engine.errorOccurred());
    EXPECT_FALSE(engine.aborted());
}

// An App Paths key without its program counts as no host: the next host, or the default folder,
// is offered, and the finish page says why in one line.
TEST_F(SetupRun, VstHostWithoutProgramCountsAsNotInstalled) {
    writeScript(script("ZephRem.ini=1\nRegsvr32.exe=1\n", ""));
    const std::wstring appPaths = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
    struct Case {
        const char* name;
        const wchar_t* cubase;  // default value of Cubase.exe's key; null: a key without one
        const wchar_t* wavelab; // the same for WaveLab.exe; null: no key
        std::wstring folder;
        std::wstring passedOver;
    };
    const Case cases[] = {
        {"no default value", nullptr, nullptr, L"C:\\Programme\\Steinberg\\Cubase VST\\vstplugins",
         L"Cubase.exe"},
        {"a bare name", L"Cubase.exe", nullptr, L"C:\\Programme\\Steinberg\\Cubase VST\\vstplugins",
         L"Cubase.exe"},
        {"the next host", nullptr, L"D:\\WaveLab\\WaveLab.exe", L"D:\\WaveLab\\System\\plugins",
         L"Cubase.exe"},
        {"a full path", L"E:\\Cubase\\Cubase.exe", nullptr, L"E:\\Cubase\\vstplugins", L""},
    };
    for (const auto& c : cases) {
        RegDeleteTreeW(m_reg.machine(), L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths");
        HKEY key = nullptr;
        RegCreateKeyExW(m_reg.machine(), (appPaths + L"Cubase.exe").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr);
        RegCloseKey(key);
        if (c.cubase) setRegString(m_reg.machine(), appPaths + L"Cubase.exe", L"", c.cubase);
        if (c.wavelab) setRegString(m_reg.machine(), appPaths + L"WaveLab.exe", L"", c.wavelab);
        setup::SetupEngine engine(system());
        ASSERT_EQ(engine.load(m_setupDir), setup::SetupLoad::Ok) << "case " << c.name;
        EXPECT_EQ(engine.vstFolder(), c.folder) << "case " << c.name;
        EXPECT_EQ(engine.vstHostWithoutProgram(), c.passedOver) << "case " << c.name;
        const std::wstring note =
            script::formatText(script::loadText(setup_text::kVstHostWithoutProgram), {L"Cubase.exe"});
        EXPECT_EQ(engine.finishText().find(note) != std::wstring::npos, !c.passedOver.empty())
            << "case " << c.name;
    }
}
