// The uninstaller's engine: its arguments, the removal modes, shared-use counts, registry keys,
// the folders it removes and the request to delete its own file at the next start.
#include <gtest/gtest.h>

#include "install_text.h"
#include "shared_counts.h"
#include "test_support.h"
#include "test_system.h"
#include "uninstall_engine.h"
#include "uninstall_strings.h"

using namespace test_support;

namespace {

// ScriptedUi lets a test run the engine without a window: it records every progress text, error
// and question in order and answers each common-file question with `answer`, so the test can check
// afterwards what the engine reported.
struct ScriptedUi : uninstall::UninstallUi {
    std::vector<std::wstring> progress, errors, questions;
    bool answer = true;
    void showProgress(const std::wstring& text) override { progress.push_back(text); }
    void showError(const std::wstring& text) override { errors.push_back(text); }
    // The second argument is ignored; only the question text is recorded, which
    // RemovesByModeAndMask compares with the formatted question for ask1.dll.
    bool askDeleteCommonFile(const std::wstring& text, const std::wstring&) override {
        questions.push_back(text);
        return answer;
    }
};

// Each test gets its own temporary folder holding a Windows folder, a system folder and a program
// folder two levels below a "Programme" folder, plus a test registry; system() hands these to the
// engine in place of the machine's own folders and keys.
class Uninstall : public ::testing::Test {
protected:
    void SetUp() override {
        m_windows = m_temp / L"windows";
        m_system = m_temp / L"system";
        m_prog = m_temp / L"Programme\\Zeph-Line\\Plugins";
        // makeFolders creates the whole chain, so Programme and Zeph-Line exist too;
        // FilesInUseAndTheirFoldersAreDeletedAtRestart expects both among the folders scheduled
        // for removal.
        for (auto* f : {&m_windows, &m_system, &m_prog})
            makeFolders(*f);
        // RemovesByModeAndMask passes m_prog to regsvr32CommandLine, so the copied Regsvr32.exe in
        // the program folder is the one run against the copied marker DLL.
        CopyFileW((binFolder() + L"\\Regsvr32.exe").c_str(), (m_prog + L"\\Regsvr32.exe").c_str(), FALSE);
        CopyFileW((binFolder() + L"\\regsvr_marker.dll").c_str(), (m_prog + L"\\marker.dll").c_str(), FALSE);
    }
    void TearDown() override {
        // This cleans up the key that registering the marker DLL writes under HKEY_CURRENT_USER,
        // in case a test registered it and the engine did not unregister it. The child goes first
        // because deleting its parent fails while the child exists.
        RegDeleteKeyW(HKEY_CURRENT_USER, markerKey(m_prog + L"\\marker.dll").c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\ZephSetupTest\\RegsvrMarker"); // only when empty
    }

    // The script lies in the program folder under the name that the relative-path case of
    // Arguments opens. `product` is added to the [Product] section, so it must be plain key lines
    // and must come before `sections`, whose first header ends that section.
    std::wstring writeScript(const std::string& product, const std::string& sections) {
        std::wstring path = m_prog + L"\\ZephRem.ini";
        writeFile(path, "[Product]\nName=Zeph-Line\nProgDir=" + narrow(m_prog) + "\n" + product + sections);
        return path;
    }
    // Each call builds a fresh system description. With the non-NT platform id, a deletion at
    // restart goes into WININIT.INI in m_windows, where the tests can read it back. runningFile
    // points outside every folder the scripts remove from.
    uninstall::UninstallSystem system() const {
        uninstall::UninstallSystem s;
        UseTestSystem(s, m_reg, m_windows, m_system);
        s.platformId = VER_PLATFORM_WIN32_WINDOWS; // WININIT.INI in the temporary Windows folder
        s.runningFile = m_temp / L"elsewhere\\ZephRem.exe";
        return s;
    }
    // This reads the shared-use count for one path from the test registry's machine key. It
    // returns long long so the tests can compare it with -1 as well as with real counts.
    long long count(const std::wstring& path) const {
        return readRegDword(m_reg.machine(), script::kSharedDllsKey, path);
    }

    TempFolder m_temp;
    TestRegistry m_reg;
    std::wstring m_windows, m_system, m_prog;
};

} // namespace

// Only the first argument names the script. A second argument that is exactly "/s" makes the run
// silent; "/S", or "/s" followed by a third argument, leaves it off. A relative name is resolved
// against the current folder, and scriptPath() returns the full path.
TEST_F(Uninstall, Arguments) {
    std::wstring path = writeScript("", "");
    wchar_t oldFolder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, oldFolder);
    struct Case {
        const char* name;
        std::vector<std::wstring> arguments;
        uninstall::UninstallLoad result;
        bool silent;
    };
    const Case cases[] = {
        {"none", {}, uninstall::UninstallLoad::NoArgument, false},
        {"empty", {L""}, uninstall::UninstallLoad::NoArgument, false},
        {"missing script", {m_temp / L"gone.ini"}, uninstall::UninstallLoad::ScriptNotFound, false},
        {"script", {path}, uninstall::UninstallLoad::Ok, false},
        {"silent", {path, L"/s"}, uninstall::UninstallLoad::Ok, true},
        {"capital switch", {path, L"/S"}, uninstall::UninstallLoad::Ok, false},
        {"three arguments", {path, L"/s", L"x"}, uninstall::UninstallLoad::Ok, false},
        {"relative to the current folder", {L"ZephRem.ini"}, uninstall::UninstallLoad::Ok, false},
    };
    // The current folder belongs to the whole process. The loop uses only EXPECT, so a failing
    // case cannot skip the reset at the end, and later tests still start from the old folder.
    SetCurrentDirectoryW(m_prog.c_str());
    for (const auto& c : cases) {
        uninstall::UninstallEngine engine(system());
        EXPECT_EQ(engine.load(c.arguments), c.result) << "case " << c.name;
        // Silence and paths are only set by a successful load, so failed cases stop after their
        // result check.
        if (c.result != uninstall::UninstallLoad::Ok) continue;
        EXPECT_EQ(engine.silent(), c.silent) << "case " << c.name;
        EXPECT_EQ(engine.scriptPath(), path) << "case " << c.name;
        EXPECT_EQ(engine.programFolder(), m_prog) << "case " << c.name;
    }
    SetCurrentDirectoryW(oldFolder);

    struct Invalid {
        const char* name;
        std::string text;
    };
    // Each script exists but its [Product] section lacks Name or ProgDir, or gives ProgDir as a
    // relative path or a drive root. Every one of them must fail at load with InvalidScript.
    const Invalid invalid[] = {
        {"no name", "[Product]\nProgDir=" + narrow(m_prog) + "\n"},
        {"no program folder", "[Product]\nName=Zeph-Line\n"},
        {"relative program folder", "[Product]\nName=Zeph-Line\nProgDir=Zeph-Line\n"},
        {"drive root", "[Product]\nName=Zeph-Line\nProgDir=C:\\\n"},
    };
    for (const auto& c : invalid) {
        // The same script file is overwritten, so each case is read with only its own text.
        writeFile(path, c.text);
        uninstall::UninstallEngine engine(system());
        EXPECT_EQ(engine.load({path}), uninstall::UninstallLoad::InvalidScript) << "case " << c.name;
    }
}

TEST_F(Uninstall, RemovesByModeAndMask) {
    // put writes a small file. Every file the table at the end expects to be kept or removed
    // exists before the run, except those the script names to provoke errors.
    auto put = [](const std::wstring& path) { writeFile(path, "file"); };
    for (const wchar_t* f : {L"mode1.dll", L"mode0.dll", L"dx.dll", L"help.hlp", L"nodx.dll"})
        put(m_prog + L"\\" + f);
    for (const wchar_t* f : {L"uncounted.dll", L"shared2.dll", L"ask1.dll", L"ask2.dll", L"text.dll"})
        put(m_windows + L"\\" + f);
    put(m_system + L"\\sys.dll");
    // Starting counts: shared2.dll 2, ask1.dll 1, ask2.dll 2, sys.dll 0. text.dll holds a string
    // instead of a number, and uncounted.dll has no value at all.
    setRegDword(m_reg.machine(), script::kSharedDllsKey, m_windows + L"\\shared2.dll", 2);
    setRegDword(m_reg.machine(), script::kSharedDllsKey, m_windows + L"\\ask1.dll", 1);
    setRegDword(m_reg.machine(), script::kSharedDllsKey, m_windows + L"\\ask2.dll", 2);
    setRegString(m_reg.machine(), script::kSharedDllsKey, m_windows + L"\\text.dll", L"not a count");
    setRegDword(m_reg.machine(), script::kSharedDllsKey, m_system + L"\\sys.dll", 0);
    // One key to remove has a child of its own, so removing the listed child first and then its
    // parent leaves nothing behind. The user key has a value, so removal must take keys that are
    // not empty.
    setRegString(m_reg.machine(), L"Software\\pernitode\\ZephTest\\Sub", L"v", L"1");
    setRegString(m_reg.user(), L"Software\\pernitode\\ZephDelay", L"ShowMeter", L"1");
    // marker.dll is registered first, so the [Unregister] entry has something to undo. The check
    // after the run shows that it did.
    ASSERT_EQ(script::runAndWait(script::regsvr32CommandLine(m_prog, L"/s", L"marker.dll")).exitCode, 0u);

    // failing.dll, missing.dll and gone.dll do not exist. DoDirectX=0 and no DoHelp key shape the
    // selection checked below. The table of file cases gives the outcome expected for each entry.
    std::wstring path =
        writeScript("DoVST=1\nDoDirectX=0\n",
                    "[Unregister]\nmarker.dll=1\nfailing.dll=1\n"
                    "[RemoveProgFiles]\nmode1.dll=65537\nmode0.dll=1\nmissing.dll=131073\n"
                    "gone.dll=65537\ndx.dll=65540\nhelp.hlp=65544\nnodx.dll=65540\n"
                    "Regsvr32.exe=65537\nmarker.dll=65537\n"
                    "[RemoveWinFiles]\nuncounted.dll=196609\nshared2.dll=196609\nask1.dll=262145\n"
                    "ask2.dll=262145\ntext.dll=196609\n"
                    "[RemoveSystemFiles]\nsys.dll=196609\n"
                    "[RemoveMachineKeys]\nSoftware\\pernitode\\ZephTest\\Sub\nSoftware\\pernitode\\ZephTest\n"
                    "\n[RemoveUserKeys]\nSoftware\\pernitode\\ZephDelay\nSoftware\\pernitode\n");
    uninstall::UninstallEngine engine(system());
    ASSERT_EQ(engine.load({path}), uninstall::UninstallLoad::Ok);
    // Worked: the expected selection is 1+2+8 = 11. The message notes that a DoHelp key missing
    // from the script still sets its flag.
    EXPECT_EQ(engine.selection(), 1u + 2u + 8u) << "case DoHelp missing counts as 1";
    ScriptedUi ui;
    // Every common-file question is answered No, so ask1.dll must survive even though its count
    // reaches zero.
    ui.answer = false;
    engine.run(ui);

    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, markerKey(m_prog + L"\\marker.dll"))) << "case unregistered";
    struct FileCase {
        const char* name;
        std::wstring path;
        bool kept;
    };
    const FileCase files[] = {
        {"mode 1", m_prog + L"\\mode1.dll", false},
        {"mode 0 kept", m_prog + L"\\mode0.dll", true},
        {"DirectX file without DoDirectX", m_prog + L"\\dx.dll", true},
        {"help file by its help bit", m_prog + L"\\help.hlp", false},
        {"mode 3 without a count", m_windows + L"\\uncounted.dll", false},
        {"mode 3 still used", m_windows + L"\\shared2.dll", true},
        {"mode 4 answered No", m_windows + L"\\ask1.dll", true},
        {"mode 4 still used, no question", m_windows + L"\\ask2.dll", true},
        {"foreign count", m_windows + L"\\text.dll", true},
        {"stored 0", m_system + L"\\sys.dll", false},
        {"script", path, false},
    };
    for (const auto& f : files)
        EXPECT_EQ(fileExists(f.path), f.kept) << "case " << f.name;
    // shared2.dll is counted down once, from 2 to 1, and stays. ask1.dll is counted from 1 down to
    // zero, asked about, kept on No, and its count then reads -1.
    EXPECT_EQ(count(m_windows + L"\\shared2.dll"), 1);
    EXPECT_EQ(count(m_windows + L"\\ask1.dll"), -1) << "case asked at zero";
    // Only ask1.dll reaches zero, so there is exactly one question. ask2.dll goes from 2 to 1
    // without asking.
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0], script::formatText(script::loadText(uninstall_text::kCommonFileQuestion),
                                                  {m_windows + L"\\ask1.dll"}));
    // Errors: failing.dll cannot be unregistered (not there), gone.dll cannot be deleted; the
    // quiet mode says nothing about missing.dll.
    ASSERT_EQ(ui.errors.size(), 2u);
    // Errors come in script order: [Unregister] before [RemoveProgFiles].
    EXPECT_EQ(narrow(ui.errors[0]), "Error while unregistering the plugin failing.dll !");
    EXPECT_EQ(narrow(ui.errors[1]), "Error while deleting file gone.dll !");
    // The errors mark the run incomplete. The summary is the incomplete text with the product name
    // from [Product].
    EXPECT_TRUE(engine.incomplete());
    EXPECT_EQ(engine.summaryText(),
              script::formatText(script::loadText(uninstall_text::kIncomplete), {L"Zeph-Line"}));
    // Software\pernitode on the machine side was never listed, so it stays. On the user side it
    // was listed last and goes, while the hive root stays.
    EXPECT_FALSE(keyExists(m_reg.machine(), L"Software\\pernitode\\ZephTest"));
    EXPECT_TRUE(keyExists(m_reg.machine(), L"Software\\pernitode")) << "case not listed";
    EXPECT_FALSE(keyExists(m_reg.user(), L"Software\\pernitode"));
    EXPECT_TRUE(keyExists(m_reg.user(), L"")) << "case the root itself stays";
    // The program folder keeps its remaining files; nothing above it went.
    EXPECT_TRUE(folderExists(m_prog));
}

// The uninstaller's own file is listed like any Windows-folder file. The engine only counts it
// down, and when the count reaches zero it asks for deletion at restart through WININIT.INI,
// because system() sets the non-NT platform.
TEST_F(Uninstall, OwnFileIsCountedDownOnceAndDeletedAtRestart) {
    const std::wstring own = m_windows + L"\\ZephRem.exe";
    writeFile(own, "uninstaller");
    struct Case {
        const char* name;
        DWORD countBefore;
        bool silent;
        long long countAfter;
        bool scheduled;
    };
    const Case cases[] = {
        {"still used", 2, false, 1, false},
        {"last user", 1, false, -1, true},
        {"last user, silent", 1, true, -1, true},
    };
    for (const auto& c : cases) {
        // WININIT.INI is removed before each case, so an entry left by the previous case cannot
        // satisfy this one.
        DeleteFileW((m_windows + L"\\WININIT.INI").c_str());
        // The count is set anew each case because the previous run counted it down.
        setRegDword(m_reg.machine(), script::kSharedDllsKey, own, c.countBefore);
        std::wstring path = writeScript("", "[RemoveWinFiles]\nZephRem.exe=196609\n");
        uninstall::UninstallEngine engine(system());
        std::vector<std::wstring> args{path};
        if (c.silent) args.push_back(L"/s");
        ASSERT_EQ(engine.load(args), uninstall::UninstallLoad::Ok) << "case " << c.name;
        ScriptedUi ui;
        engine.run(ui);
        EXPECT_TRUE(ui.errors.empty()) << "case " << c.name;
        EXPECT_TRUE(fileExists(own)) << "case " << c.name << ": never deleted through the script";
        EXPECT_EQ(count(own), c.countAfter) << "case " << c.name;
        forms::IniFile wininit(m_windows + L"\\WININIT.INI");
        // A Rename entry with key NUL names a file to delete at the next start. Only the last-user
        // cases must have one.
        EXPECT_EQ(wininit.readString(L"Rename", L"NUL") == own, c.scheduled) << "case " << c.name;
    }
}

// This key holds PendingFileRenameOperations on the real machine; the two helpers below read it
// and write it back.
const wchar_t kSessionManager[] = L"System\\CurrentControlSet\\Control\\Session Manager";

// The system's list of renames and deletions at the next start, one string each.
std::vector<std::wstring> pendingRenames() {
    // A value larger than this buffer, or no value at all, makes RegGetValueW fail, and the list
    // then reads as empty.
    std::vector<wchar_t> value(65536);
    DWORD size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kSessionManager, L"PendingFileRenameOperations", RRF_RT_REG_MULTI_SZ,
                     nullptr, value.data(), &size) != ERROR_SUCCESS)
        return std::vector<std::wstring>();
    // Each string ends with a zero, the list with one more.
    size_t length = size / sizeof(wchar_t);
    // Only the final list terminator is dropped, because empty strings are real entries. Worked:
    // path "A" with an empty target is stored as A,0,0,0; length 4 becomes 3; i=0 yields "A" and
    // moves to 2; i=2 yields "" and moves to 3; the loop stops with {"A",""}.
    if (length > 0 && value[length - 1] == 0) --length;
    std::vector<std::wstring> strings;
    for (size_t i = 0; i < length;) {
        std::wstring s(&value[i]);
        strings.push_back(s);
        i += s.size() + 1;
    }
    return strings;
}

// Puts the list back as it was before a test added to it.
void restorePendingRenames(const std::vector<std::wstring>& before) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    // An empty snapshot means the value was absent or empty, so it is deleted rather than written
    // as an empty list.
    if (before.empty()) {
        RegDeleteValueW(key, L"PendingFileRenameOperations");
    } else {
        // Each string is written with its own zero, and one more zero ends the list. The byte size
        // is the character count times 2, the size of wchar_t on Windows.
        std::wstring multi;
        for (const auto& s : before)
            multi += s + L'\0';
        multi += L'\0';
        RegSetValueExW(key, L"PendingFileRenameOperations", 0, REG_MULTI_SZ,
                       reinterpret_cast<const BYTE*>(multi.data()), static_cast<DWORD>(multi.size() * 2));
    }
    RegCloseKey(key);
}

// This writes to the real PendingFileRenameOperations under HKEY_LOCAL_MACHINE, so the process
// needs rights to set values there. On NT the third argument is not used.
TEST(UninstallRestart, DeleteAtRestartOnNt) {
    // The test's own file in the temporary folder; the request is taken back afterwards.
    TempFolder temp;
    std::wstring file = temp / L"own.exe";
    writeFile(file, "x");
    // `pending` points at pendingRenames; each call takes a fresh snapshot of the list.
    auto pending = pendingRenames;
    auto before = pending();
    ASSERT_TRUE(uninstall::UninstallEngine::scheduleDeleteAtRestart(file, true, L"C:\\unused"));
    auto after = pending();
    ASSERT_EQ(after.size(), before.size() + 2);
    EXPECT_EQ(after[after.size() - 2], L"\\??\\" + file);
    EXPECT_EQ(after.back(), L"") << "case delete: no target";
    restorePendingRenames(before);

    // Other systems: an entry in WININIT.INI of the Windows folder given.
    ASSERT_TRUE(uninstall::UninstallEngine::scheduleDeleteAtRestart(file, false, temp.path()));
    EXPECT_EQ(forms::IniFile(temp / L"WININIT.INI").readString(L"Rename", L"NUL"), file);
}

TEST(UninstallFolders, EmptyFolderWalkStopsBelowTheRootLevel) {
    TempFolder temp;
    // temp is several levels below the drive's root: the walk may go up through it, but every
    // folder above it is in use and stays.
    makeFolders(temp / L"a\\b\\c");
    makeFolders(temp / L"keep\\x");
    writeFile(temp / L"keep\\file.txt", "x");
    // a, b and c are all empty, so c, b and a go in turn. temp still holds keep and stays, which
    // ends the walk.
    uninstall::UninstallEngine::removeEmptyFolders(temp / L"a\\b\\c");
    EXPECT_FALSE(folderExists(temp / L"a"));
    EXPECT_TRUE(folderExists(temp.path()));
    // A trailing backslash still names x. x goes, and keep holds file.txt, so the walk stops
    // there.
    uninstall::UninstallEngine::removeEmptyFolders(temp / L"keep\\x\\");
    EXPECT_FALSE(folderExists(temp / L"keep\\x"));
    EXPECT_TRUE(folderExists(temp / L"keep")) << "case not empty";
    // Odd paths end the walk without harm.
    for (const wchar_t* odd : {L"", L"relative\\path", L"C:", L"C:\\", L"\\\\server", L"\\\\server\\share",
                               L"C:\\..\\..", L"C:\\a\\\\\\b", L"\\\\?\\C:\\x"})
        uninstall::UninstallEngine::removeEmptyFolders(odd);
    // The folder directly in the root is never removed, even when empty.
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    // The first three characters of the Windows folder give its drive root. Worked: "C:\Windows"
    // gives "C:\zeph_root_level_test".
    std::wstring rootLevel = std::wstring(windows).substr(0, 3) + L"zeph_root_level_test";
    CreateDirectoryW(rootLevel.c_str(), nullptr);
    CreateDirectoryW((rootLevel + L"\\inner").c_str(), nullptr);
    uninstall::UninstallEngine::removeEmptyFolders(rootLevel + L"\\inner");
    EXPECT_FALSE(folderExists(rootLevel + L"\\inner"));
    EXPECT_TRUE(folderExists(rootLevel));
    RemoveDirectoryW(rootLevel.c_str());
}

TEST_F(Uninstall, InvalidVstFolderSkipsTheVstFilesWithAnError) {
    wchar_t oldFolder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, oldFolder);
    // plugin.dll sits in the current folder, so resolving an empty or relative VSTDir against it
    // would reach this file; the checks show it stays.
    SetCurrentDirectoryW(m_temp.path().c_str());
    writeFile(m_temp / L"plugin.dll", "a file in the current folder");
    for (const char* vst : {"", "vstplugins"}) {
        std::wstring path =
            writeScript(std::string("VSTDir=") + vst + "\n", "[RemoveVSTFiles]\nplugin.dll=2\n");
        uninstall::UninstallEngine engine(system());
        ASSERT_EQ(engine.load({path}), uninstall::UninstallLoad::Ok);
        ScriptedUi ui;
        engine.run(ui);
        EXPECT_EQ(ui.errors.size(), 1u) << "case VSTDir=" << vst;
        EXPECT_TRUE(fileExists(m_temp / L"plugin.dll")) << "case VSTDir=" << vst;
        // The run may remove the script and empty the program folder, so the folder is made again
        // before the next writeScript.
        makeFolders(m_prog);
    }
    SetCurrentDirectoryW(oldFolder);
    // A hostile name in a valid folder is a script error; nothing outside is deleted.
    makeFolders(m_temp / L"vst");
    std::wstring path =
        writeScript("VSTDir=" + narrow(m_temp / L"vst") + "\n", "[RemoveVSTFiles]\n..\\plugin.dll=2\n");
    uninstall::UninstallEngine engine(system());
    ASSERT_EQ(engine.load({path}), uninstall::UninstallLoad::Ok);
    ScriptedUi ui;
    engine.run(ui);
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_NE(ui.errors[0].find(L"Invalid entry"), std::wstring::npos);
    EXPECT_TRUE(fileExists(m_temp / L"plugin.dll"));
}

// A Regsvr32 that never ends is ended at the limit and reported as a failed unregistration; the
// files are removed after it as after any other.
TEST_F(Uninstall, UnregistrationThatHangsIsEndedAtTheLimit) {
    // The copy replaces the fixture's Regsvr32.exe with one that does not end, under the name the
    // engine runs.
    ASSERT_TRUE(
        CopyFileW((binFolder() + L"\\regsvr_hang.exe").c_str(), (m_prog + L"\\Regsvr32.exe").c_str(), FALSE));
    std::wstring path = writeScript("", "[Unregister]\nmarker.dll=1\n"
                                        "[RemoveProgFiles]\nRegsvr32.exe=65537\nmarker.dll=65537\n");
    uninstall::UninstallSystem s = system();
    // 500 ms keeps the test short. The engine must end the process at this limit and go on with
    // the removal.
    s.registrationTimeoutMs = 500;
    uninstall::UninstallEngine engine(s);
    ASSERT_EQ(engine.load({path}), uninstall::UninstallLoad::Ok);
    ScriptedUi ui;
    engine.run(ui);
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_EQ(narrow(ui.errors[0]), "Error while unregistering the plugin marker.dll !");
    EXPECT_FALSE(fileExists(m_prog + L"\\marker.dll")) << "case the run went on";
    EXPECT_FALSE(fileExists(path)) << "case the script removed";
}

// A file that a program holds open is deleted at the next start, and so is each folder that
// only such files keep, deepest first after the files; a read-only file is an error as before.
TEST_F(Uninstall, FilesInUseAndTheirFoldersAreDeletedAtRestart) {
    struct Case {
        const char* name;
        bool readOnly; // else held open by the test
        bool scheduled;
    };
    const Case cases[] = {{"in use", false, true}, {"read-only", true, false}};
    for (const auto& c : cases) {
        // The previous case's run may have removed the program folder, so it and its files are
        // made again.
        makeFolders(m_prog);
        for (const wchar_t* name : {L"Regsvr32.exe", L"marker.dll"})
            writeFile(m_prog + L"\\" + name, "a program file");
        const std::wstring file = m_prog + L"\\held.dll";
        writeFile(file, "a plug-in");
        HANDLE held = INVALID_HANDLE_VALUE;
        if (c.readOnly)
            SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
        else
            held = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        std::wstring path =
            writeScript("", "[RemoveProgFiles]\nheld.dll=65537\nRegsvr32.exe=65537\nmarker.dll=65537\n");
        // The uninstaller's own file is still used by another installation: not scheduled.
        setRegDword(m_reg.machine(), script::kSharedDllsKey, m_windows + L"\\ZephRem.exe", 2);
        auto system = this->system();
        // On NT the deletion goes into the machine's pending list. The list is restored right
        // after the run, before any check, so a failing check cannot leave entries behind.
        system.platformId = VER_PLATFORM_WIN32_NT;
        uninstall::UninstallEngine engine(system);
        ASSERT_EQ(engine.load({path}), uninstall::UninstallLoad::Ok);
        ScriptedUi ui;
        auto before = pendingRenames();
        engine.run(ui);
        auto after = pendingRenames();
        restorePendingRenames(before);
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        // The attribute is cleared so the DeleteFileW at the end of the case, and the temporary
        // folder's cleanup, can remove the file.
        SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);

        std::vector<std::wstring> expected;
        // Worked order: the held file first, then the program folder, Zeph-Line and Programme,
        // deepest first. m_temp still holds the Windows and system folders, so the list ends below
        // it.
        if (c.scheduled) expected = {file, m_prog, m_temp / L"Programme\\Zeph-Line", m_temp / L"Programme"};
        EXPECT_EQ(engine.deletedAtRestart(), expected) << "case " << c.name;
        // Only the strings appended by the run count. std::min guards against a list that ended up
        // shorter than before.
        std::vector<std::wstring> added(after.begin() + std::min(before.size(), after.size()), after.end());
        std::vector<std::wstring> expectedAdded;
        for (const auto& e : expected) {
            expectedAdded.push_back(L"\\??\\" + e);
            expectedAdded.push_back(L"");
        }
        EXPECT_EQ(added, expectedAdded) << "case " << c.name;
        EXPECT_EQ(ui.errors.size(), c.scheduled ? 0u : 1u) << "case " << c.name;
        EXPECT_EQ(engine.incomplete(), !c.scheduled) << "case " << c.name;
        EXPECT_TRUE(fileExists(file)) << "case " << c.name << ": gone only at restart";
        DeleteFileW(file.c_str());
    }
}

// With the setup's record the uninstaller removes exactly the folders the setup made, deepest
// first: not a parent the user had made, and also one that lies directly in a drive's root.
// Without a record (an older setup's script) the emptied levels go, as far as below the root
// level.
TEST_F(Uninstall, RemovesTheFoldersTheSetupMade) {
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    // The process id in the name keeps parallel runs from sharing the folder at the drive root.
    const std::wstring rootLevel =
        std::wstring(windows).substr(0, 3) + L"zeph_made_" + std::to_wstring(GetCurrentProcessId());
    struct Case {
        const char* name;
        std::wstring prog;              // the program folder
        std::vector<std::wstring> made; // the record; empty with `record` false: none
        bool record;
        std::vector<std::wstring> gone, kept;
    };
    const std::wstring user = m_temp / L"UserMade";
    // With an empty record, even an emptied program folder stays. The root-level folder goes
    // because the record names it. Without a record the walk removes Plugins, Zeph and UserMade,
    // and m_temp stops it.
    const Case cases[] = {
        {"below a folder the user made",
         user + L"\\Zeph\\Plugins",
         {user + L"\\Zeph", user + L"\\Zeph\\Plugins"},
         true,
         {user + L"\\Zeph\\Plugins", user + L"\\Zeph"},
         {user}},
        {"into a folder the user made", user + L"\\Zeph", {}, true, {}, {user + L"\\Zeph", user}},
        {"directly in the root", rootLevel, {rootLevel}, true, {rootLevel}, {}},
        {"no record", user + L"\\Zeph\\Plugins", {}, false, {user + L"\\Zeph\\Plugins", user}, {}},
    };
    for (const auto& c : cases) {
        // The script and Regsvr32.exe are the only files in the program folder; both are removed,
        // which leaves the folder empty for the folder step.
        makeFolders(c.prog);
        CopyFileW((binFolder() + L"\\Regsvr32.exe").c_str(), (c.prog + L"\\Regsvr32.exe").c_str(), FALSE);
        std::string record;
        if (c.record) {
            // The record lists Count and then entries 1 to n in the given order, parent first. The
            // engine still has to remove them deepest first.
            record = "[CreatedDirs]\nCount=" + std::to_string(c.made.size()) + "\n";
            for (size_t i = 0; i < c.made.size(); ++i)
                record += std::to_string(i + 1) + "=" + narrow(c.made[i]) + "\n";
        }
        const std::wstring path = c.prog + L"\\ZephRem.ini";
        writeFile(path, "[Product]\nName=Zeph-Line\nProgDir=" + narrow(c.prog) +
                            "\n[RemoveProgFiles]\nRegsvr32.exe=65537\n" + record);
        uninstall::UninstallEngine engine(system());
        ASSERT_EQ(engine.load({path}), uninstall::UninstallLoad::Ok) << "case " << c.name;
        ScriptedUi ui;
        engine.run(ui);
        EXPECT_TRUE(ui.errors.empty()) << "case " << c.name;
        for (const auto& f : c.gone)
            EXPECT_FALSE(folderExists(f)) << "case " << c.name << ": " << narrow(f);
        for (const auto& f : c.kept)
            EXPECT_TRUE(folderExists(f)) << "case " << c.name << ": " << narrow(f);
        // Whatever a case kept is removed here, so the next case starts without those folders.
        removeTree(user);
        RemoveDirectoryW(rootLevel.c_str());
    }
}
