// The setup engine's installation run in temporary folders, with a test registry key standing in
// for the machine and user roots: files, counts, registrations, the uninstall entry, reinstalls
// and the failures asked or named.
#include <gtest/gtest.h>

#include <algorithm>

#include "install_text.h"
#include "setup_engine.h"
#include "setup_strings.h"
#include "shared_counts.h"
#include "setup_run_fixture.h"
#include "test_support.h"

using namespace test_support;

using namespace setup_test;

// A full run with DirectX chosen and VST not chosen. Program and system files are copied, the
// shared files are counted, the marker DLL is registered, and the registry values, uninstall entry
// and uninstall script are written.
TEST_F(SetupRun, InstallsFilesCountsRegistrationKeysAndUninstallEntry) {
    writeScript(script());
    setup::SetupEngine engine(system());
    ASSERT_EQ(engine.load(m_setupDir), setup::SetupLoad::Ok);
    engine.setChoice(true, false); // DirectX only: selection 5
    engine.setVstFolder(m_temp / L"vst");
    ScriptedUi ui;
    engine.runInstallation(ui);
    // Each question the UI received becomes a test failure showing its text, so an error is caught
    // here even if errorOccurred stays false.
    for (const auto& e : ui.errors)
        ADD_FAILURE() << "unexpected error: " << narrow(e);
    EXPECT_FALSE(engine.errorOccurred());
    // The finish text is the finish template with the two product name parts filled in.
    EXPECT_EQ(engine.finishText(),
              script::formatText(text(setup_text::kFinishText), {L"Zeph-Line", L"Plug-Ins"}));

    const std::wstring prog = m_programs + L"\\pernitode\\Zeph-Line";
    for (const wchar_t* f : {L"ZephRem.ini", L"Regsvr32.exe", L"plugin.dll", L"marker.dll"})
        EXPECT_TRUE(fileExists(prog + L"\\" + f)) << "case " << narrow(f);
    // vstonly.dll stays out because VST was not chosen.
    EXPECT_FALSE(fileExists(prog + L"\\vstonly.dll")) << "case VST-only file without VST";
    EXPECT_TRUE(fileExists(m_windows + L"\\ZephRem.exe"));
    EXPECT_TRUE(fileExists(m_system + L"\\sys.dll"));
    // Each count is 1 after a first installation, because neither file had a count before.
    EXPECT_EQ(readRegDword(m_reg.machine(), script::kSharedDllsKey, m_windows + L"\\ZephRem.exe"), 1);
    EXPECT_EQ(readRegDword(m_reg.machine(), script::kSharedDllsKey, m_system + L"\\sys.dll"), 1);
    EXPECT_TRUE(keyExists(HKEY_CURRENT_USER, markerKey(prog + L"\\marker.dll"))) << "case registered";
    EXPECT_EQ(narrow(readRegString(m_reg.machine(), kUninstallKey, L"DisplayName")), "Zeph %s Test")
        << "case values are written literally";
    // The uninstall command gives ZephRem.exe no folder, and quotes the path of the uninstall
    // script in the program folder.
    EXPECT_EQ(readRegString(m_reg.machine(), kUninstallKey, L"UninstallString"),
              L"ZephRem.exe \"" + prog + L"\\ZephRem.ini\"");
    EXPECT_EQ(readRegString(m_reg.machine(), L"Software\\pernitode\\ZephTest", L"InstDir"), prog);
    EXPECT_EQ(narrow(readRegString(m_reg.user(), L"Software\\pernitode\\ZephTestUser", L"ShowMeter")), "1");
    // The uninstall script records both chosen folders and both choices, written as "0" or "1".
    forms::IniFile uninstallScript(prog + L"\\ZephRem.ini");
    EXPECT_EQ(uninstallScript.readString(L"Product", L"ProgDir"), prog);
    EXPECT_EQ(uninstallScript.readString(L"Product", L"VSTDir"), m_temp / L"vst");
    EXPECT_EQ(narrow(uninstallScript.readString(L"Product", L"DoVST")), "0");
    EXPECT_EQ(narrow(uninstallScript.readString(L"Product", L"DoDirectX")), "1");
    // At least three progress messages are shown, and the first is the copying message.
    ASSERT_GE(ui.progress.size(), 3u);
    EXPECT_EQ(ui.progress.front(), text(setup_text::kCopying));
}

// The previous uninstall script lists ZephRem.exe, so its existing count of 1 is left alone.
// shared.dll is not listed there, so its count goes from 4 to 5.
TEST_F(SetupRun, ReinstallDoesNotCountAgainWhatThePreviousInstallationCounted) {
    writeScript(script());
    writePreviousScript("ZephRem.exe=196609\n");
    setRegDword(m_reg.machine(), script::kSharedDllsKey, m_windows + L"\\ZephRem.exe", 1);
    setRegDword(m_reg.machine(), script::kSharedDllsKey, m_windows + L"\\shared.dll", 4);
    setup::SetupEngine engine(system());
    ASSERT_EQ(engine.load(m_setupDir), setup::SetupLoad::Ok);
    ASSERT_TRUE(engine.previousInstallation());
    ScriptedUi ui;
    engine.runInstallation(ui);
    EXPECT_FALSE(engine.errorOccurred());
    EXPECT_EQ(readRegDword(m_reg.machine(), script::kSharedDllsKey, m_windows + L"\\ZephRem.exe"), 1)
        << "case counted by the installation replaced";
    EXPECT_EQ(readRegDword(m_reg.machine(), script::kSharedDllsKey, m_windows + L"\\shared.dll"), 5)
        << "case not listed by the previous uninstall script";
    // The new uninstall script replaced the old one before the counting: what counts is what
    // the old one said, read at start.
    EXPECT_EQ(readRegString(m_reg.machine(), kUninstallKey, L"UninstallString"),
              L"ZephRem.exe \"" + m_programs + L"\\Old\\ZephRem.ini\"");
}

TEST_F(SetupRun, SameVersionIsNotCopiedButCounted) {
    std::string body = script("ZephRem.ini=1\nRegsvr32.exe=1\n", "");
    // The 9 characters replaced are exactly "sys.dll=1", so ver.dll takes that entry's place in
    // the script.
    body.replace(body.find("sys.dll=1"), 9, "ver.dll=1");
    writeScript(body);
    // The setup folder and the system folder get the same versioned DLL, so source and target
    // versions are equal.
    CopyFileW((binFolder() + L"\\version_1_0_0_1.dll").c_str(), (m_setupDir + L"\\ver.dll").c_str(), FALSE);
    CopyFileW((binFolder() + L"\\version_1_0_0_1.dll").c_str(), (m_system + L"\\ver.dll").c_str(), FALSE);
    // Mark the installed copy: a copy over it would drop the mark.
    HANDLE f = CreateFileW((m_system + L"\\ver.dll").c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    DWORD written = 0;
    WriteFile(f, "MARK", 4, &written, nullptr);
    CloseHandle(f);
    // Only the low part of the size is kept and compared, which is enough for a file this small.
    LARGE_INTEGER before{};
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExW((m_system + L"\\ver.dll").c_str(), GetFileExInfoStandard, &data);
    before.LowPart = data.nFileSizeLow;
    setup::SetupEngine engine(system());
    ASSERT_EQ(engine.load(m_setupDir), setup::SetupLoad::Ok);
    ScriptedUi ui;
    engine.runInstallation(ui);
    EXPECT_FALSE(engine.errorOccurred());
    GetFileAttributesExW((m_system + L"\\ver.dll").c_str(), GetFileExInfoStandard, &data);
    // An unchanged size shows that the appended mark is still there, so the file was not copied
    // over.
    EXPECT_EQ(data.nFileSizeLow, before.LowPart) << "case same version kept";
    // The count still becomes 1 even though nothing was copied.
    EXPECT_EQ(readRegDword(m_reg.machine(), script::kSharedDllsKey, m_system + L"\\ver.dll"), 1);
}

// isNewerFile copies when the target is missing or either side has no version. Otherwise it copies
// only when the source version is strictly higher.
TEST(SetupVersions, NewerFileRule) {
    TempFolder temp;
    const std::wstring bin = binFolder();
    writeFile(temp / L"plain.txt", "no version");
    // v maps a name such as 1_0_0_1 to the matching test DLL in the bin folder.
    auto v = [&](const wchar_t* version) { return bin + L"\\version_" + version + L".dll"; };
    struct Case {
        const char* name;
        std::wstring source, target;
        bool copy;
    };
    // 32768 in the upper part of a 32-bit half sets its top bit (32768 << 16 = 2^31). The expected
    // results show those halves compared as unsigned: 1_0_32768_0 beats 1_0_1_0.
    const Case cases[] = {
        {"no target", v(L"1_0_0_0"), temp / L"missing.dll", true},
        {"source without version", temp / L"plain.txt", v(L"1_0_0_0"), true},
        {"target without version", v(L"1_0_0_0"), temp / L"plain.txt", true},
        {"equal", v(L"1_0_0_0"), v(L"1_0_0_0"), false},
        {"newer low half", v(L"1_0_0_1"), v(L"1_0_0_0"), true},
        {"older low half", v(L"1_0_0_0"), v(L"1_0_0_1"), false},
        {"low half past 2^31", v(L"1_0_32768_0"), v(L"1_0_1_0"), true},
        {"low half below one past 2^31", v(L"1_0_1_0"), v(L"1_0_32768_0"), false},
        {"high half past 2^31", v(L"32768_0_0_0"), v(L"1_0_0_0"), true},
        {"high half older", v(L"1_0_32768_0"), v(L"32768_0_0_0"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(setup::SetupEngine::isNewerFile(c.source, c.target), c.copy) << "case " << c.name;
}

// createProgramDir makes all four missing levels of a nested folder in one call.
TEST_F(SetupRun, ProgramFolderLevelsAreCreatedAndFailuresAsked) {
    writeScript(script());
    setup::SetupEngine engine(system());
    ASSERT_EQ(engine.load(m_setupDir), setup::SetupLoad::Ok);
    engine.setProgramFolder(m_temp / L"a\\b\\c\\d");
    ScriptedUi ui;
    engine.createProgramDir();
    EXPECT_TRUE(folderExists(m_temp / L"a\\b\\c\\d"));

    // A file where a level should be: that level and the ones below it fail, each asked.
    writeFile(m_temp / L"x", "a file");
    setup::SetupEngine blocked(system());
    ASSERT_EQ(blocked.load(m_setupDir), setup::SetupLoad::Ok);
    blocked.setProgramFolder(m_temp / L"x\\y\\z");
    blocked.runInstallation(ui);
    ASSERT_GE(ui.errors.size(), 2u);
    // rfind(..., 0) == 0 is a prefix test: both errors begin with the program-folder message.
    EXPECT_EQ(ui.errors[0].rfind(text(setup_text::kProgramDirError), 0), 0u);
    EXPECT_EQ(ui.errors[1].rfind(text(setup_text::kProgramDirError), 0), 0u);
    // The system's error text follows the message, set off by two carriage returns and an opening
    // quote.
    EXPECT_NE(ui.errors[0].find(L"\r\r\""), std::wstring::npos) << "case with the system's text";
    EXPECT_NE(ui.errors[0].find(text(setup_text::kTerminateQuestion)), std::wstring::npos);
    // Without its folder no program file is tried (each would fail for the same reason), and
    // without the uninstall script the installation has failed.
    for (const auto& e : ui.errors)
        EXPECT_EQ(e.rfind(text(setup_text::kProgramDirError), 0), 0u) << narrow(e);
    // The failed template takes the two name parts twice, four arguments in all.
    EXPECT_EQ(blocked.finishText(),
              script::formatText(text(setup_text::kInstallationFailed),
                                 {L"Zeph-Line", L"Plug-Ins", L"Zeph-Line", L"Plug-Ins"}));

    // Yes to the first error stops the run: nothing asks again, the finish page says so.
    RegDeleteTreeW(m_reg.machine(), kUninstallKey);
    // RegDeleteTreeW empties the key and RegDeleteKeyW then removes the key itself, so the last
    // check shows that the aborted run created none.
    RegDeleteKeyW(m_reg.machine(), kUninstallKey);
    ScriptedUi stop;
    // A single scripted answer is enough, because after Yes no further question comes.
    stop.answers = {true};
    setup::SetupEngine aborted(system());
    ASSERT_EQ(aborted.load(m_setupDir), setup::SetupLoad::Ok);
    aborted.setProgramFolder(m_temp / L"x\\y\\z");
    aborted.runInstallation(stop);
    EXPECT_EQ(stop.errors.size(), 1u);
    EXPECT_TRUE(aborted.aborted());
    EXPECT_EQ(aborted.finishText(),
              script::formatText(text(setup_text::kAborted),
                                 {L"Zeph-Line", L"Plug-Ins", L"Zeph-Line", L"Plug-Ins"}));
    EXPECT_FALSE(keyExists(m_reg.machine(), kUninstallKey)) << "case later steps skipped";
}

// Script names that point outside the setup or target folders are refused. These are parent
// references, an absolute path, a drive-relative name, a forward slash, an empty name, a
// non-number value and a 300-character name. Each is reported and nothing is copied, while
// good.dll is still installed.
TEST_F(SetupRun, HostileScriptNamesAreScriptErrorsAndNothingLeavesTheTargets) {
    writeFile(m_temp / L"evil.dll", "outside the pack");
    writeFile(m_setupDir + L"\\good.dll", "good");
    std::string hostile = "ZephRem.ini=1\nRegsvr32.exe=1\ngood.dll=1\n..\\evil.dll=1\n" +
                          narrow(m_temp.path()) +
                          "\\evil.dll=1\nC:evil.dll=1\nsub/evil.dll=1\n=1\nnotanumber.dll=abc\n" +
                          std::string(300, 'a') + ".dll=1\n";
    writeScript(script(hostile, "..\\..\\marker.dll=4\n"));
    setup::SetupEngine engine(system());
    ASSERT_EQ(engine.load(m_setupDir), setup::SetupLoad::Ok);
    ScriptedUi ui;
    engine.runInstallation(ui);
    const std::wstring prog = m_programs + L"\\pernitode\\Zeph-Line";
    EXPECT_TRUE(fileExists(prog + L"\\good.dll"));
    EXPECT_FALSE(fileExists(m_programs + L"\\pernitode\\evil.dll"));
    EXPECT_FALSE(fileExists(m_programs + L"\\evil.dll"));
    // Seven bad copy entries plus the registration entry "..\..\marker.dll" make the eight script
    // errors counted.
    size_t scriptErrors = 0;
    for (const auto& e : ui.errors)
        if (e.find(L"Invalid entry in the scriptfile") != std::wstring::npos) ++scriptErrors;
    EXPECT_EQ(scriptErrors, 8u) << "case every hostile entry, copy and registration";
    EXPECT_TRUE(engine.errorOccurred());
    // The finish text reports errors, not failure, and the uninstall entry is still written.
    EXPECT_NE(engine.finishText().find(L"There was an error"), std::wstring::npos);
    EXPECT_TRUE(keyExists(m_reg.machine(), kUninstallKey)) << "case the run went on after No";
}

// The two failures take different forms. The copy failure, to a VST folder that does not exist,
// quotes the system's text for ERROR_PATH_NOT_FOUND. The registration failure gives only the file
// name and the terminate question.
TEST_F(SetupRun, RegistrationAndCopyFailuresNameTheFile) {
    std::string body = script("ZephRem.ini=1\nRegsvr32.exe=1\nfailing.dll=4\n", "failing.dll=4\n");
    // A CopyVSTFiles section naming plugin.dll is added ahead of CopyProgFiles; the VST folder is
    // then set to one that does not exist.
    body.insert(body.find("[CopyProgFiles]"), "[CopyVSTFiles]\nplugin.dll=2\n");
    writeScript(body);
    setup::SetupEngine engine(system());
    ASSERT_EQ(engine.load(m_setupDir), setup::SetupLoad::Ok);
    engine.setVstFolder(m_temp / L"no such folder");
    ScriptedUi ui;
    engine.runInstallation(ui);
    ASSERT_EQ(ui.errors.size(), 2u);
    // "Error while copying file " is 25 characters and "plugin.dl" adds 9, which makes 34. So the
    // file name follows the message text directly.
    EXPECT_EQ(narrow(ui.errors[0].substr(0, 34)), "Error while copying file plugin.dl");
    EXPECT_NE(ui.errors[0].find(L"\r\r\"" + script::systemMessage(ERROR_PATH_NOT_FOUND) + L"\"\r\r"),
              std::wstring::npos)
        << narrow(ui.errors[0]);
    EXPECT_EQ(ui.errors[1], script::formatText(text(setup_text::kRegisterError), {L"failing.dll"}) +
                                text(setup_text::kTerminateQuestion))
        << "case exit code without system text";
}

TEST_F(SetupRun, UninstallEntryThatCannotBeWrittenIsAnError) {
    writeScript(script("ZephRem.ini=1\n", ""));
    // Below a volatile key no lasting key can be made.
    HKEY uninstallKeys = nullptr;
    // RegCreateKeyEx will not create a non-volatile key below a volatile one, so only the write of
    // the uninstall entry fails.
    ASSERT_EQ(RegCreateKeyExW(m_reg.machine(), L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", 0,
                              nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &uninstallKeys, nullptr),
              ERROR_SUCCESS);
    // The key is created only to give it the volatile option; the handle is not needed afterwards.
    RegCloseKey(uninstallKeys);
    setup::SetupEngine engine(system());
    ASSERT_EQ(engine.load(m_setupDir), setup::SetupLoad::Ok);
    ScriptedUi ui;
    engine.runInstallation(ui);
    ASSERT_EQ(ui.errors.size(), 1u);
    // The single error names the uninstall information, and the finish text is the
    // finished-with-errors one rather than the failed one.
    EXPECT_NE(ui.errors[0].find(L"uninstall-information"), std::wstring::npos);
    EXPECT_EQ(engine.finishText(),
              script::formatText(text(setup_text::kFinishedWithErrors), {L"Zeph-Line", L"Plug-Ins"}));
}

// A program folder where the uninstall script cannot be written, each error answered "go on":
// nothing that ties the installation to the uninstaller is left, and the finish page says the
// installation failed. Too long a folder is one error naming the limit.
TEST_F(SetupRun, NoUninstallEntryOrUninstallerWithoutTheUninstallScript) {
    writeScript(script());
    struct Case {
        const char* name;
        std::wstring folder;
        size_t errors; // questions asked
        UINT firstError;
    };
    // A file in place of a level of the program folder: the folder cannot be made.
    writeFile(m_temp / L"taken", "a file");
    setup::SetupEngine probe(system());
    ASSERT_EQ(probe.load(m_setupDir), setup::SetupLoad::Ok);
    const size_t limit = probe.programFolderLimit();
    // With MAX_PATH at 260 the limit is 260 - 2 - 12 = 246.
    EXPECT_EQ(limit, MAX_PATH - 2 - 12u) << "case the longest name is Regsvr32.exe";
    std::wstring longFolder = m_temp / L"long";
    // Pieces of at most 40 'x', each after a backslash, are added until the folder reaches limit +
    // 1 characters; resize then cuts it to exactly 247.
    while (longFolder.size() < limit + 1)
        longFolder += L"\\" + std::wstring(std::min<size_t>(40, limit + 1 - longFolder.size()), L'x');
    longFolder.resize(limit + 1);
    // A final backslash is replaced, so the length does not depend on how a trailing separator is
    // treated.
    if (longFolder.back() == L'\\') longFolder.back() = L'y';
    // fits is one character shorter, exactly the limit, and has to be accepted.
    std::wstring fits = longFolder.substr(0, limit);
    if (fits.back() == L'\\') fits.back() = L'y';
    const Case cases[] = {
        {"folder cannot be made", m_temp / L"taken\\Zeph", 1, setup_text::kProgramDirError},
        {"a file in place of the folder", m_temp / L"taken", 1, setup_text::kProgramDirError},
        {"folder too long", longFolder, 1, setup_text::kFolderTooLong},
    };
    for (const auto& c : cases) {
        // RegDeleteTreeW with a null subkey clears every key and value under the test machine
        // root. Only ProgramFilesDir is put back, so each case starts alike.
        RegDeleteTreeW(m_reg.machine(), nullptr);
        setRegString(m_reg.machine(), kCurrentVersion, L"ProgramFilesDir", m_programs);
        setup::SetupEngine engine(system());
        ASSERT_EQ(engine.load(m_setupDir), setup::SetupLoad::Ok) << "case " << c.name;
        // These two checks do not depend on the case and are repeated for each fresh engine.
        EXPECT_FALSE(engine.programFolderFits(longFolder));
        EXPECT_TRUE(engine.programFolderFits(fits));
        engine.setProgramFolder(c.folder);
        ScriptedUi ui;
        engine.runInstallation(ui);
        ASSERT_EQ(ui.errors.size(), c.errors) << "case " << c.name << ": " << narrow(ui.errors.back());
        // Only the first 20 characters of the loaded template are compared, since the rest of the
        // message differs by case.
        EXPECT_EQ(ui.errors[0].rfind(script::loadText(c.firstError).substr(0, 20), 0), 0u)
            << "case " << c.name << ": " << narrow(ui.errors[0]);
        if (c.firstError == setup_text::kFolderTooLong) {
            EXPECT_NE(ui.errors[0].find(std::to_wstring(limit)), std::wstring::npos)
                << "case names the limit";
        }
        // Without the uninstall script the run leaves no uninstall entry, no product key, no
        // ZephRem.exe in the Windows folder and no count for it.
        EXPECT_FALSE(engine.uninstallScriptWritten()) << "case " << c.name;
        EXPECT_FALSE(keyExists(m_reg.machine(), kUninstallKey)) << "case " << c.name;
        EXPECT_FALSE(keyExists(m_reg.machine(), L"Software\\pernitode\\ZephTest")) << "case " << c.name;
        EXPECT_FALSE(fileExists(m_windows + L"\\ZephRem.exe")) << "case " << c.name;
        EXPECT_EQ(readRegDword(m_reg.machine(), script::kSharedDllsKey, m_windows + L"\\ZephRem.exe"), -1)
            << "case " << c.name;
        // shared.dll is still copied. It is deleted after each case so the next case starts
        // without it.
        EXPECT_TRUE(fileExists(m_windows + L"\\shared.dll")) << "case " << c.name << ": other files go on";
        EXPECT_NE(engine.finishText().find(L"has failed"), std::wstring::npos) << "case " << c.name;
        DeleteFileW((m_windows + L"\\shared.dll").c_str());
    }
}

// A deletion at restart that an uninstall asked for a file in use is taken back when that file
// is installed again; other requests stay as they were.
TEST_F(SetupRun, ReinstallTakesBackDeletionsAtRestart) {
    writeScript(script());
    const std::wstring prog = m_programs + L"\\pernitode\\Zeph-Line";
    const std::wstring other = L"\\??\\C:\\elsewhere\\other.dll";
    // Each operation is a source and a target separated by one null; an empty target means
    // deletion at restart. An extra null ends the list.
    std::wstring pending = L"\\??\\" + prog + L"\\plugin.dll" + L'\0' + L'\0' + other + L'\0' + L'\0' +
                           L"\\??\\" + prog + L"\\marker.dll" + L'\0' + L"\\??\\C:\\renamed.dll" + L'\0' +
                           L"\\??\\" + prog + L'\0' + L'\0' + L"\\??\\" + m_windows + L"\\ZephRem.exe" +
                           L'\0' + L'\0' + L'\0';
    const wchar_t kSessionManager[] = L"System\\CurrentControlSet\\Control\\Session Manager";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(m_reg.machine(), kSessionManager, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, L"PendingFileRenameOperations", 0, REG_MULTI_SZ,
                   reinterpret_cast<const BYTE*>(pending.data()), static_cast<DWORD>(pending.size() * 2));
    setup::SetupEngine engine(system());
    ASSERT_EQ(engine.load(m_setupDir), setup::SetupLoad::Ok);
    ScriptedUi ui;
    engine.runInstallation(ui);
    // The value is read back through the handle that stayed open during the run; the byte size is
    // halved to get characters.
    std::vector<wchar_t> value(4096);
    DWORD size = static_cast<DWORD>(value.size() * 2), type = 0;
    ASSERT_EQ(RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, &type,
                               reinterpret_cast<BYTE*>(value.data()), &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // The length comes from the returned size, so the embedded nulls are kept and the comparison
    // checks every separator too.
    std::wstring left(value.data(), size / 2);
    // What stays: the other program's deletion and the rename (not a deletion) of marker.dll.
    std::wstring expected = other + L'\0' + L'\0' + L"\\??\\" + prog + L"\\marker.dll" + L'\0' +
                            L"\\??\\C:\\renamed.dll" + L'\0' + L'\0';
    EXPECT_EQ(narrow(left), narrow(expected));
}
