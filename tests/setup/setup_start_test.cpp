// The setup engine's start: the script, folders and previous installation read at load, the
// wizard's page order and buttons, and the licence text bounded for its page.
#include <gtest/gtest.h>

#include <algorithm>

#include "setup_engine.h"
#include "setup_run_fixture.h"
#include "test_support.h"
#include "wizard_model.h"

using namespace test_support;
using setup::Page;

using namespace setup_test;

// Each case lists the forward page order; the test walks it with nextPage, then back from the
// ready page with previousPage, so a missing licence or VST page must be skipped in both
// directions.
TEST(WizardPages, OrderWithAndWithoutLicenceAndVst) {
    struct Case {
        const char* name;
        bool licence, vst;
        std::vector<Page> forward;
    };
    const Case cases[] = {
        {"licence and VST",
         true,
         true,
         {Page::Welcome, Page::License, Page::What, Page::Vst, Page::Where, Page::Ready, Page::Doing}},
        {"no licence",
         false,
         true,
         {Page::Welcome, Page::What, Page::Vst, Page::Where, Page::Ready, Page::Doing}},
        {"no VST",
         true,
         false,
         {Page::Welcome, Page::License, Page::What, Page::Where, Page::Ready, Page::Doing}},
        {"neither", false, false, {Page::Welcome, Page::What, Page::Where, Page::Ready, Page::Doing}},
    };
    for (const auto& c : cases) {
        setup::WizardModel wizard(c.licence, c.vst);
        // The walk starts on the welcome page, so forward step i is checked against forward[i]
        // from index 1 onward.
        wizard.enter(Page::Welcome);
        for (size_t i = 1; i < c.forward.size(); ++i) {
            wizard.enter(wizard.nextPage());
            EXPECT_EQ(wizard.page(), c.forward[i]) << "case " << c.name << " forward step " << i;
        }
        // Back from the ready page to the welcome page, skipping the same pages.
        wizard.enter(c.forward[c.forward.size() - 2]);
        // The back walk starts at index size-2, the ready page; e.g. for "neither" (five pages) i
        // runs 3, 2, 1 and lands on Where, What and Welcome.
        for (size_t i = c.forward.size() - 2; i > 0; --i) {
            wizard.enter(wizard.previousPage());
            EXPECT_EQ(wizard.page(), c.forward[i - 1]) << "case " << c.name << " back step " << i;
        }
        // On the welcome page previousPage returns the welcome page itself, as there is no page
        // before it.
        EXPECT_EQ(wizard.previousPage(), Page::Welcome) << "case " << c.name;
    }
}

TEST(WizardPages, BarButtonsFollowThePage) {
    setup::WizardModel wizard(true, true);
    wizard.enter(Page::Welcome);
    auto b = wizard.buttons();
    // The welcome page offers only Next and Cancel.
    EXPECT_TRUE(b.next && b.cancel && !b.back && !b.yes && !b.no && !b.exit);
    wizard.enter(Page::License);
    b = wizard.buttons();
    // The licence page replaces Next with Yes and No and offers no Back, so the licence must be
    // answered.
    EXPECT_TRUE(b.yes && b.no && !b.next && !b.back && b.cancel);
    wizard.enter(Page::What);
    // The VST page is entered from the components page, as in a real walk.
    wizard.enter(Page::Vst);
    b = wizard.buttons();
    EXPECT_TRUE(b.back && b.next && !b.yes && !b.no) << "case VST page keeps the components page's buttons";
    wizard.enter(Page::Doing);
    b = wizard.buttons();
    // While installing, Cancel is the only button.
    EXPECT_TRUE(!b.back && !b.next && !b.yes && !b.no && !b.exit && b.cancel);
    // After finish() Exit replaces Cancel, and both nextPage and previousPage stay on the finish
    // page.
    wizard.finish();
    b = wizard.buttons();
    EXPECT_TRUE(b.exit && !b.cancel && !b.next && !b.back);
    EXPECT_EQ(wizard.nextPage(), Page::Finish) << "case never leaves the finish page";
    EXPECT_EQ(wizard.previousPage(), Page::Finish);
}

TEST_F(SetupRun, StartReadsScriptFoldersAndVstHost) {
    // Before Setup.ini is written, load reports NoScript.
    setup::SetupEngine missing(system());
    EXPECT_EQ(missing.load(m_setupDir), setup::SetupLoad::NoScript);

    writeScript(script());
    setup::SetupEngine engine(system());
    ASSERT_EQ(engine.load(m_setupDir), setup::SetupLoad::Ok);
    EXPECT_EQ(narrow(engine.productName()), "Zeph-Line");
    EXPECT_EQ(narrow(engine.productKind()), "Plug-Ins");
    // The program folder is the registry's ProgramFilesDir joined to the script's ProgDir.
    EXPECT_EQ(engine.programFolder(), m_programs + L"\\pernitode\\Zeph-Line");
    // With no host under App Paths, the VST folder falls back to a fixed default path.
    EXPECT_EQ(narrow(engine.vstFolder()), "C:\\Programme\\Steinberg\\Cubase VST\\vstplugins");
    EXPECT_FALSE(engine.previousInstallation());
    ASSERT_EQ(engine.licenceLines().size(), 2u);
    // "Line = two" comes back as "Line=two", so the blanks around '=' are dropped and the line is
    // still kept.
    EXPECT_EQ(narrow(engine.licenceLines()[1]), "Line=two") << "case licence line with '='";
    EXPECT_EQ(engine.selection(), 7u);

    // load is repeated on the same engine and reads the App Paths entries again, so each new entry
    // shows at once.
    setRegString(m_reg.machine(), L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\WaveLab.exe",
                 L"", L"D:\\WaveLab\\WaveLab.exe");
    ASSERT_EQ(engine.load(m_setupDir), setup::SetupLoad::Ok);
    EXPECT_EQ(narrow(engine.vstFolder()), "D:\\WaveLab\\System\\plugins");
    setRegString(m_reg.machine(), L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Cubase.exe", L"",
                 L"\"E:\\Cubase VST\\Cubase.exe\"");
    ASSERT_EQ(engine.load(m_setupDir), setup::SetupLoad::Ok);
    EXPECT_EQ(narrow(engine.vstFolder()), "E:\\Cubase VST\\vstplugins") << "case Cubase comes first";
}

// Each case changes one piece of the usual script, and any one of them makes load return
// InvalidScript.
TEST_F(SetupRun, InvalidScriptsAreRefusedAtStart) {
    struct Case {
        const char* name;
        std::string from, to;
    };
    const Case cases[] = {
        {"no name", "Name=Zeph-Line\n", ""},
        {"climbing program folder", "ProgDir=pernitode\\Zeph-Line", "ProgDir=..\\..\\Windows"},
        {"absolute program folder", "ProgDir=pernitode\\Zeph-Line", "ProgDir=C:\\Windows"},
        {"empty program folder", "ProgDir=pernitode\\Zeph-Line", "ProgDir="},
        {"uninstall script in a subfolder", "RemoveIni=ZephRem.ini", "RemoveIni=..\\ZephRem.ini"},
        {"no uninstall entry key", "UKEY=", "NOKEY="},
    };
    for (const auto& c : cases) {
        std::string text = script();
        // find takes the first match; for "no uninstall entry key" that is the UKEY line under
        // [AddMachineKeys], not the [UKEY] section header.
        text.replace(text.find(c.from), c.from.size(), c.to);
        writeScript(text);
        setup::SetupEngine engine(system());
        EXPECT_EQ(engine.load(m_setupDir), setup::SetupLoad::InvalidScript) << "case " << c.name;
    }
}

// The UninstallString must be a program name, a blank, then a quoted absolute path to an existing
// file; only then does programFolder become that file's folder, and every other form keeps
// ProgramFilesDir plus ProgDir.
TEST_F(SetupRun, PreviousInstallationFromItsUninstallEntry) {
    writeScript(script());
    makeFolders(m_programs + L"\\Old");
    writeFile(m_programs + L"\\Old\\Remove.ini", "[Product]\nName=Zeph-Line\n");
    struct Case {
        const char* name;
        std::wstring entry;
        bool found;
    };
    const Case cases[] = {
        {"valid", L"ZephRem.exe \"" + m_programs + L"\\Old\\Remove.ini\"", true},
        {"no quotes", L"ZephRem.exe " + m_programs + L"\\Old\\Remove.ini", false},
        {"empty", L"", false},
        {"no blank", L"ZephRem.exe", false},
        {"names no file", L"ZephRem.exe \"" + m_programs + L"\\Gone\\Remove.ini\"", false},
        {"relative", L"ZephRem.exe \"Remove.ini\"", false},
        {"only quotes", L"ZephRem.exe \"\"", false},
    };
    for (const auto& c : cases) {
        // Each case overwrites the same value and is read by a fresh engine.
        setRegString(m_reg.machine(), kUninstallKey, L"UninstallString", c.entry);
        setup::SetupEngine engine(system());
        ASSERT_EQ(engine.load(m_setupDir), setup::SetupLoad::Ok) << "case " << c.name;
        EXPECT_EQ(engine.previousInstallation(), c.found) << "case " << c.name;
        EXPECT_EQ(engine.programFolder(),
                  c.found ? m_programs + L"\\Old" : m_programs + L"\\pernitode\\Zeph-Line")
            << "case " << c.name;
    }
    // A value of another type is no previous installation either.
    setRegDword(m_reg.machine(), kUninstallKey, L"UninstallString", 7);
    // A DWORD replaces the string value under the same name, so the type check alone decides the
    // result.
    setup::SetupEngine engine(system());
    ASSERT_EQ(engine.load(m_setupDir), setup::SetupLoad::Ok);
    EXPECT_FALSE(engine.previousInstallation());
}

// boundLicence limits each line to kLicenceLineLimit characters and the whole text to
// kLicenceTotalLimit, counting two per line for the line break; text that is cut gets the
// six-character " [...]" marker.
TEST(SetupLicence, BoundedByLineAndInTotal) {
    using setup::SetupEngine;
    const size_t line = SetupEngine::kLicenceLineLimit, total = SetupEngine::kLicenceTotalLimit;
    struct Case {
        const char* name;
        std::vector<std::wstring> lines;
        size_t lineCount;   // lines kept
        size_t longestKept; // characters of the longest kept line
        bool cut;           // the last kept line ends with the marker
    };
    // In "many lines" each line costs 100 + 2 = 102, so total/102 whole lines fit; one more line
    // is cut and marked, and it is no longer than 100.
    const Case cases[] = {
        {"short text unchanged", {L"one", L"two = three"}, 2, 11, false},
        {"line at the limit", {std::wstring(line, L'a')}, 1, line, false},
        {"one very long line", {std::wstring(320000, L'a')}, 1, line + 6, true},
        {"many lines over the total", std::vector<std::wstring>(1000, std::wstring(100, L'b')),
         total / 102 + 1, 100, true},
    };
    for (const auto& c : cases) {
        auto bounded = SetupEngine::boundLicence(c.lines);
        EXPECT_EQ(bounded.size(), c.lineCount) << "case " << c.name;
        size_t longest = 0, sum = 0;
        for (const auto& l : bounded) {
            longest = std::max(longest, l.size());
            // The two extra characters per line match the line-break cost that the total limit
            // counts.
            sum += l.size() + 2;
        }
        EXPECT_EQ(longest, c.longestKept) << "case " << c.name;
        // The kept text may pass the total by one line break plus the marker.
        EXPECT_LE(sum, total + 2 + 6) << "case " << c.name;
        ASSERT_FALSE(bounded.empty());
        // Only the last kept line is checked for the marker ending.
        EXPECT_EQ(bounded.back().size() >= 6 && bounded.back().substr(bounded.back().size() - 6) == L" [...]",
                  c.cut)
            << "case " << c.name;
    }
}
