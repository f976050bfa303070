// The installation scripts read from files: whole sections, strict integers, folders made
// canonical, shared-use counts and Regsvr32. The entries' masks, name checks and the uninstall
// entry: script_entries_test.cpp.
#include <gtest/gtest.h>

#include "install_script.h"
#include "process.h"
#include "shared_counts.h"
#include "test_support.h"

using namespace test_support;

// Checks readFlag's default for anything that is not an integer, and which Files values
// readEntries accepts. Every entry comes back in file order with its name, even when its value is
// rejected.
TEST(ScriptModel, FlagsAndIntegers) {
    TempFolder temp;
    // The Product values cover zero, text, empty and an absent key. The Files values cover a plain
    // number, trailing text, empty, padding, a negative, a number past 32 bits, the 32-bit maximum
    // and a line without '='.
    writeFile(temp / L"u.ini",
              "[Product]\nDoVST=0\nDoDirectX=abc\nDoHelp=\n[Files]\na.dll=4\nb.dll=4x\n"
              "c.dll=\nd.dll= 65540 \ne.dll=-1\nf.dll=99999999999\ng.dll=4294967295\nh.dll\n");
    forms::IniFile ini(temp / L"u.ini");
    // Only a value that reads as the integer 0 turns a flag off; every other case below reads as
    // on, including a key the section lacks.
    EXPECT_FALSE(script::readFlag(ini, L"Product", L"DoVST"));
    EXPECT_TRUE(script::readFlag(ini, L"Product", L"DoDirectX")) << "case not an integer";
    EXPECT_TRUE(script::readFlag(ini, L"Product", L"DoHelp")) << "case empty";
    EXPECT_TRUE(script::readFlag(ini, L"Product", L"Missing")) << "case missing";
    auto entries = script::readEntries(ini, L"Files");
    // All eight lines come back, the rejected ones included, so a caller has to check valueValid
    // before it uses value.
    ASSERT_EQ(entries.size(), 8u);
    struct Expect {
        const char* name;
        bool valid;
        uint32_t value;
    };
    // "-1" is accepted and wraps to 0xFFFFFFFF, the same as the explicit 4294967295, while
    // 99999999999 does not fit in 32 bits and is rejected. " 65540 " shows that surrounding spaces
    // are trimmed, not refused.
    const Expect expected[] = {{"a.dll", true, 4},           {"b.dll", false, 0},
                               {"c.dll", false, 0},          {"d.dll", true, 65540},
                               {"e.dll", true, 0xFFFFFFFFu}, {"f.dll", false, 0},
                               {"g.dll", true, 0xFFFFFFFFu}, {"h.dll", false, 0}};
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(narrow(entries[i].name), expected[i].name);
        EXPECT_EQ(entries[i].valueValid, expected[i].valid) << "case " << expected[i].name;
        // The value of a rejected entry is not checked, since the test sets no rule for it.
        if (expected[i].valid) {
            EXPECT_EQ(entries[i].value, expected[i].value) << "case " << expected[i].name;
        }
    }
}

// Reads a section as raw lines, not as name=value pairs: a line without '=' keeps its whole text
// as the name, with hasValue false.
TEST(ScriptModel, SectionsAreReadWholeLineByLine) {
    TempFolder temp;
    std::string big = "[License]\nLine one without equals\nTerms: a = b, said the lawyer\n";
    // Each filler line is about 43 characters, so the 400 of them make roughly 17 KB; 403 is these
    // plus the two opening lines and "Last line".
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
    // Registry key paths come back unchanged as names, backslashes included, one per line in file
    // order.
    auto keys = ini.readSection(L"RemoveMachineKeys");
    ASSERT_EQ(keys.size(), 2u) << "case key paths without '='";
    EXPECT_EQ(narrow(keys[0].name), "Software\\Test\\Sub");
    // A missing section gives an empty list, not an error.
    EXPECT_TRUE(ini.readSection(L"Missing").empty());
}

// normaliseFolder accepts only paths that start with a drive letter. It turns '/' into '\',
// resolves "." and "..", drops a trailing separator and keeps the drive letter's case; isDriveRoot
// holds for the bare "X:" form.
TEST(ScriptModel, FoldersAreNormalised) {
    struct Case {
        const wchar_t* input;
        bool ok;
        const char* normalised;
        bool root;
    };
    // A drive root normalises to "C:" with no backslash, whether it is given as "C:\", as "C:" or
    // reached through "..". A relative path, a rooted path without a drive, an empty string, '<'
    // and a second ':' are all refused.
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
        // When either side reports failure, the output is not compared; a mismatch in ok is
        // already reported above.
        if (!ok || !c.ok) continue;
        EXPECT_EQ(narrow(out), c.normalised) << "case " << narrow(c.input);
        EXPECT_EQ(script::isDriveRoot(out), c.root) << "case " << narrow(c.input);
    }
}

// SharedCounts keeps per-file usage counts under kSharedDllsKey. A count that reaches zero deletes
// its value, and a value that is not a DWORD is left as it is.
TEST(SharedCounts, CountsRiseAndFallAndForeignValuesStay) {
    TestRegistry reg;
    script::SharedCounts counts(reg.machine());
    const std::wstring file = L"C:\\windows\\ZephRem.exe";
    DWORD count = 0;
    EXPECT_EQ(counts.read(file, &count), script::CountRead::Missing);
    EXPECT_TRUE(counts.increment(file, false));
    EXPECT_TRUE(counts.increment(file, false));
    EXPECT_EQ(readRegDword(reg.machine(), script::kSharedDllsKey, file), 2);
    // With true as the second argument, increment succeeds but leaves the count alone, so the
    // stored 2 stays 2.
    EXPECT_TRUE(counts.increment(file, true)) << "case already counted by the installation replaced";
    EXPECT_EQ(readRegDword(reg.machine(), script::kSharedDllsKey, file), 2);
    // The first decrement lowers 2 to 1 and reports Remains; the next lowers 1 to 0, reports Zero
    // and deletes the value.
    EXPECT_EQ(counts.decrement(file), script::SharedCounts::Lowered::Remains);
    EXPECT_EQ(counts.decrement(file), script::SharedCounts::Lowered::Zero);
    EXPECT_EQ(counts.read(file, &count), script::CountRead::Missing) << "case the value goes at zero";
    EXPECT_EQ(counts.decrement(file), script::SharedCounts::Lowered::Zero) << "case missing reads as 1";

    setRegDword(reg.machine(), script::kSharedDllsKey, L"C:\\zero.dll", 0);
    EXPECT_EQ(counts.decrement(L"C:\\zero.dll"), script::SharedCounts::Lowered::Zero)
        << "case stored 0 reads as 1";

    // A string "3" stored in place of a DWORD: increment returns false, decrement reports Foreign,
    // and the string survives both calls unchanged.
    setRegString(reg.machine(), script::kSharedDllsKey, L"C:\\text.dll", L"3");
    EXPECT_FALSE(counts.increment(L"C:\\text.dll", false)) << "case string value";
    EXPECT_EQ(counts.decrement(L"C:\\text.dll"), script::SharedCounts::Lowered::Foreign);
    EXPECT_EQ(narrow(readRegString(reg.machine(), script::kSharedDllsKey, L"C:\\text.dll")), "3");
}

// Runs the Regsvr32.exe from the build folder against test DLLs to pin its exit codes: 0 success,
// 1 wrong number of DLL arguments, 3 a file that cannot be loaded, 4 no entry point, 5 an entry
// point that fails.
TEST(Regsvr32, ExitCodes) {
    TempFolder temp;
    const std::wstring bin = binFolder();
    writeFile(temp / L"notadll.dll", "this is text, not a program");
    const std::wstring marker = markerKey(bin + L"\\regsvr_marker.dll");
    // The marker key is deleted first, so the later keyExists check proves that this run
    // registered the DLL.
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
    // regsvr32CommandLine builds the same command from the folder, the switches and a bare DLL
    // name; /u then removes the marker key again.
    auto unregister = script::runAndWait(script::regsvr32CommandLine(bin, L"/u /s", L"regsvr_marker.dll"));
    EXPECT_EQ(unregister.exitCode, 0u);
    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, marker));
    EXPECT_EQ(script::runAndWait(L"\"" + bin + L"\\Regsvr32.exe\" /s").exitCode, 1u) << "case no DLL named";
    EXPECT_EQ(script::runAndWait(L"\"" + bin + L"\\Regsvr32.exe\" /s a.dll b.dll").exitCode, 1u)
        << "case two DLLs";
    // A program that does not exist gives started false instead of an exit code, which is why the
    // cases above assert started before they read exitCode.
    EXPECT_FALSE(script::runAndWait(L"\"" + temp.path() + L"\\nothing.exe\"").started);
}
