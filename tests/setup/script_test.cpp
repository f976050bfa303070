// The installation scripts: masks and modes, whole sections, strict integers, name checks,
// the uninstall entry, shared-use counts and Regsvr32.
#include <gtest/gtest.h>

#include "install_script.h"
#include "process.h"
#include "shared_counts.h"
#include "test_support.h"

using namespace test_support;

TEST(ScriptModel, MaskAndModeMatrix) {
    struct Case {
        const char* name;
        uint32_t value;
        bool vst, directX;
        bool handledBySetup;
        uint32_t mode;
    };
    const Case cases[] = {
        {"always, both chosen", 1, true, true, true, 0},
        {"3 whatever was chosen", 3, false, true, true, 0},
        {"2 only with VST", 2, false, true, false, 0},
        {"2 with VST", 2, true, false, true, 0},
        {"4 without DirectX", 4, true, false, false, 0},
        {"help bit alone never installed", 8, true, true, false, 0},
        {"help with DirectX", 12, false, true, true, 0},
        {"65537 mode 1 always", 65537, false, true, true, 1},
        {"196609 mode 3 always", 196609, true, false, true, 3},
        {"262148 mode 4 DirectX", 262148, true, false, false, 4},
        {"mode wraps at 16", 16 * 65536 + 1, true, true, true, 0},
        {"mode 15", 15 * 65536 + 4, false, true, true, 15},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(script::isHandled(c.value, script::setupSelection(c.vst, c.directX)), c.handledBySetup)
            << "case " << c.name;
        EXPECT_EQ(script::removalMode(c.value), c.mode) << "case " << c.name;
    }
    EXPECT_EQ(script::setupSelection(false, true), 5u);
    EXPECT_EQ(script::setupSelection(true, true), 7u);
    EXPECT_EQ(script::uninstallSelection(false, true, false), 5u);
    EXPECT_EQ(script::uninstallSelection(true, true, true), 15u);
    // 196612: mode 3, mask 4, handled only with DoDirectX.
    EXPECT_TRUE(script::isHandled(196612, script::uninstallSelection(false, true, false)));
    EXPECT_FALSE(script::isHandled(196612, script::uninstallSelection(true, false, true)));
}

TEST(ScriptModel, FlagsAndIntegers) {
    TempFolder temp;
    writeFile(temp / L"u.ini",
              "[Product]\nDoVST=0\nDoDirectX=abc\nDoHelp=\n[Files]\na.dll=4\nb.dll=4x\n"
              "c.dll=\nd.dll= 65540 \ne.dll=-1\nf.dll=99999999999\ng.dll=4294967295\nh.dll\n");
    forms::IniFile ini(temp / L"u.ini");
    EXPECT_FALSE(script::readFlag(ini, L"Product", L"DoVST"));
    EXPECT_TRUE(script::readFlag(ini, L"Product", L"DoDirectX")) << "case not an integer";
    EXPECT_TRUE(script::readFlag(ini, L"Product", L"DoHelp")) << "case empty";
    EXPECT_TRUE(script::readFlag(ini, L"Product", L"Missing")) << "case missing";
    auto entries = script::readEntries(ini, L"Files");
    ASSERT_EQ(entries.size(), 8u);
    struct Expect {
        const char* name;
        bool valid;
        uint32_t value;
    };
    const Expect expected[] = {{"a.dll", true, 4},           {"b.dll", false, 0},
                               {"c.dll", false, 0},          {"d.dll", true, 65540},
                               {"e.dll", true, 0xFFFFFFFFu}, {"f.dll", false, 0},
                               {"g.dll", true, 0xFFFFFFFFu}, {"h.dll", false, 0}};
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(narrow(entries[i].name), expected[i].name);
        EXPECT_EQ(entries[i].valueValid, expected[i].valid) << "case " << expected[i].name;
        if (expected[i].valid) {
            EXPECT_EQ(entries[i].value, expected[i].value) << "case " << expected[i].name;
        }
    }
}

TEST(ScriptModel, SectionsAreReadWholeLineByLine) {
    TempFolder temp;
    std::string big = "[License]\nLine one without equals\nTerms: a = b, said the lawyer\n";
    for (int i = 0; i < 400; ++i)
        big += "Filler line number " + std::to_string(i) + " of the licence text\n";
    big += "Last line\n[RemoveMachineKeys]\nSoftware\\Test\\Sub\nSoftware\\Test\n";
    writeFile(temp / L"s.ini", big);
    forms::IniFile ini(temp / L"s.ini");
    auto licence = ini.readSection(L"License");
    ASSERT_EQ(licence.size(), 403u) << "case section larger than the first buffer";
    EXPECT_EQ(narrow(licence[0].name), "Line one without equals");
    EXPECT_FALSE(licence[0].hasValue);
    EXPECT_EQ(narrow(licence[1].name + L"=" + licence[1].value), "Terms: a=b, said the lawyer")
        << "case the profile functions trim around the first '='";
    EXPECT_EQ(narrow(licence[402].name), "Last line");
    auto keys = ini.readSection(L"RemoveMachineKeys");
    ASSERT_EQ(keys.size(), 2u) << "case key paths without '='";
    EXPECT_EQ(narrow(keys[0].name), "Software\\Test\\Sub");
    EXPECT_TRUE(ini.readSection(L"Missing").empty());
}

TEST(ScriptModel, NamesFromScriptsAreCheckedBeforeJoining) {
    struct Case {
        const wchar_t* name;
        bool plain;
    };
    const Case names[] = {
        {L"ZephDelay.dll", true},
        {L"Zeph Rem.ini", true},
        {L"", false},
        {L".", false},
        {L"..", false},
        {L"...", false},
        {L"..\\evil.dll", false},
        {L"sub\\a.dll", false},
        {L"a/b.dll", false},
        {L"C:\\x.dll", false},
        {L"C:x.dll", false},
        {L"\\\\srv\\s\\x", false},
        {L"a\"b.dll", false},
        {L"a*.dll", false},
        {L"a?.dll", false},
        {L"a|b", false},
        {L"a\tb", false},
    };
    for (const auto& c : names)
        EXPECT_EQ(script::isPlainFileName(c.name), c.plain) << "case " << narrow(c.name);

    const Case folders[] = {{L"pernitode\\Zeph-Line", true},
                            {L"Zeph", true},
                            {L"", false},
                            {L"..\\Windows", false},
                            {L"a\\..\\b", false},
                            {L"C:\\Program", false},
                            {L"\\Program", false},
                            {L"a\\\\b", false},
                            {L"a\\", false},
                            {L"a\\.\\b", false}};
    for (const auto& c : folders)
        EXPECT_EQ(script::isRelativeFolder(c.name), c.plain) << "case " << narrow(c.name);

    std::wstring path;
    EXPECT_TRUE(script::joinScriptPath(L"C:\\Prog", L"a.dll", &path));
    EXPECT_EQ(narrow(path), "C:\\Prog\\a.dll");
    EXPECT_FALSE(script::joinScriptPath(L"", L"a.dll", &path)) << "case empty folder";
    EXPECT_FALSE(script::joinScriptPath(L"vstplugins", L"a.dll", &path)) << "case relative folder";
    EXPECT_FALSE(script::joinScriptPath(L"C:\\Prog", L"..\\a.dll", &path)) << "case climbing name";
    EXPECT_FALSE(script::joinScriptPath(L"C:\\Prog", std::wstring(MAX_PATH, L'a'), &path)) << "case too long";
}

TEST(ScriptModel, FoldersAreNormalised) {
    struct Case {
        const wchar_t* input;
        bool ok;
        const char* normalised;
        bool root;
    };
    const Case cases[] = {
        {L"C:\\Program Files\\Zeph\\", true, "C:\\Program Files\\Zeph", false},
        {L"C:/Program Files/Zeph", true, "C:\\Program Files\\Zeph", false},
        {L"C:\\a\\.\\b\\..\\c", true, "C:\\a\\c", false},
        {L"C:\\", true, "C:", true},
        {L"C:", true, "C:", true},
        {L"C:\\a\\..", true, "C:", true},
        {L"d:\\x", true, "d:\\x", false},
        {L"relative\\x", false, "", false},
        {L"\\rooted", false, "", false},
        {L"", false, "", false},
        {L"C:\\a<b", false, "", false},
        {L"C:\\a\\b:c", false, "", false},
    };
    for (const auto& c : cases) {
        std::wstring out;
        bool ok = script::normaliseFolder(c.input, &out);
        EXPECT_EQ(ok, c.ok) << "case " << narrow(c.input);
        if (!ok || !c.ok) continue;
        EXPECT_EQ(narrow(out), c.normalised) << "case " << narrow(c.input);
        EXPECT_EQ(script::isDriveRoot(out), c.root) << "case " << narrow(c.input);
    }
}

TEST(ScriptModel, UninstallEntry) {
    EXPECT_EQ(narrow(script::makeUninstallString(L"C:\\Apps\\Old\\Remove.ini")),
              "ZephRem.exe \"C:\\Apps\\Old\\Remove.ini\"");
    struct Case {
        const wchar_t* entry;
        bool ok;
        const char* script;
    };
    const Case cases[] = {
        {L"ZephRem.exe \"C:\\Apps\\Old\\Remove.ini\"", true, "C:\\Apps\\Old\\Remove.ini"},
        {L"ZephRem.exe \"C:\\Program Files\\Z\\Remove.ini\" ", true, "C:\\Program Files\\Z\\Remove.ini"},
        {L"", false, ""},
        {L"ZephRem.exe", false, ""},
        {L"ZephRem.exe C:\\Apps\\Remove.ini", false, ""},
        {L"ZephRem.exe \"\"", false, ""},
        {L"ZephRem.exe \"", false, ""},
        {L"ZephRem.exe \"Remove.ini\"", false, ""},
        {L"ZephRem.exe \"C:\\a\"b\\Remove.ini\"", false, ""},
        {L"ZephRem.exe \"C:\\Apps\\\"", false, ""},
    };
    for (const auto& c : cases) {
        std::wstring out;
        EXPECT_EQ(script::parseUninstallString(c.entry, &out), c.ok) << "case " << narrow(c.entry);
        if (c.ok) {
            EXPECT_EQ(narrow(out), c.script) << "case " << narrow(c.entry);
        }
    }
}

TEST(SharedCounts, CountsRiseAndFallAndForeignValuesStay) {
    TestRegistry reg;
    script::SharedCounts counts(reg.machine());
    const std::wstring file = L"C:\\windows\\ZephRem.exe";
    DWORD count = 0;
    EXPECT_EQ(counts.read(file, &count), script::CountRead::Missing);
    EXPECT_TRUE(counts.increment(file, false));
    EXPECT_TRUE(counts.increment(file, false));
    EXPECT_EQ(readRegDword(reg.machine(), script::kSharedDllsKey, file), 2);
    EXPECT_TRUE(counts.increment(file, true)) << "case already counted by the installation replaced";
    EXPECT_EQ(readRegDword(reg.machine(), script::kSharedDllsKey, file), 2);
    EXPECT_EQ(counts.decrement(file), script::SharedCounts::Lowered::Remains);
    EXPECT_EQ(counts.decrement(file), script::SharedCounts::Lowered::Zero);
    EXPECT_EQ(counts.read(file, &count), script::CountRead::Missing) << "case the value goes at zero";
    EXPECT_EQ(counts.decrement(file), script::SharedCounts::Lowered::Zero) << "case missing reads as 1";

    setRegDword(reg.machine(), script::kSharedDllsKey, L"C:\\zero.dll", 0);
    EXPECT_EQ(counts.decrement(L"C:\\zero.dll"), script::SharedCounts::Lowered::Zero)
        << "case stored 0 reads as 1";

    setRegString(reg.machine(), script::kSharedDllsKey, L"C:\\text.dll", L"3");
    EXPECT_FALSE(counts.increment(L"C:\\text.dll", false)) << "case string value";
    EXPECT_EQ(counts.decrement(L"C:\\text.dll"), script::SharedCounts::Lowered::Foreign);
    EXPECT_EQ(narrow(readRegString(reg.machine(), script::kSharedDllsKey, L"C:\\text.dll")), "3");
}

TEST(Regsvr32, ExitCodes) {
    TempFolder temp;
    const std::wstring bin = binFolder();
    writeFile(temp / L"notadll.dll", "this is text, not a program");
    const std::wstring marker = markerKey(bin + L"\\regsvr_marker.dll");
    RegDeleteKeyW(HKEY_CURRENT_USER, marker.c_str());
    struct Case {
        const char* name;
        std::wstring switches;
        std::wstring dll;
        DWORD exitCode;
    };
    const Case cases[] = {
        {"register", L"/s", bin + L"\\regsvr_marker.dll", 0},
        {"failing registration", L"/s", bin + L"\\regsvr_failing.dll", 5},
        {"failing unregistration", L"/u /s", bin + L"\\regsvr_failing.dll", 5},
        {"no entry point", L"/s", bin + L"\\regsvr_plain.dll", 4},
        {"not a DLL", L"/s", temp / L"notadll.dll", 3},
        {"missing file", L"/s", temp / L"missing.dll", 3},
    };
    for (const auto& c : cases) {
        auto result =
            script::runAndWait(L"\"" + bin + L"\\Regsvr32.exe\" " + c.switches + L" \"" + c.dll + L"\"");
        ASSERT_TRUE(result.started) << "case " << c.name;
        EXPECT_EQ(result.exitCode, c.exitCode) << "case " << c.name;
        if (std::string(c.name) == "register") {
            EXPECT_TRUE(keyExists(HKEY_CURRENT_USER, marker)) << "case " << c.name;
        }
    }
    auto unregister = script::runAndWait(script::regsvr32CommandLine(bin, L"/u /s", L"regsvr_marker.dll"));
    EXPECT_EQ(unregister.exitCode, 0u);
    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, marker));
    EXPECT_EQ(script::runAndWait(L"\"" + bin + L"\\Regsvr32.exe\" /s").exitCode, 1u) << "case no DLL named";
    EXPECT_EQ(script::runAndWait(L"\"" + bin + L"\\Regsvr32.exe\" /s a.dll b.dll").exitCode, 1u)
        << "case two DLLs";
    EXPECT_FALSE(script::runAndWait(L"\"" + temp.path() + L"\\nothing.exe\"").started);
}
