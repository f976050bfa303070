// The scripts' entries once read: masks and modes, name checks before joining, the uninstall
// entry. No file or system call, so these run natively as well.
#include <gtest/gtest.h>

#include <string>

#include "script_entries.h"

namespace {

// The cases are ASCII.
std::string narrow(const std::wstring& text) {
    // Each wchar_t is cut down to a char, which keeps every case name intact only because they are
    // all ASCII.
    return std::string(text.begin(), text.end());
}

} // namespace

// A script value packs a mask into its low bits and a removal mode above bit 16; these rows check
// both parts against the selections the setup and the uninstaller build.
TEST(ScriptModel, MaskAndModeMatrix) {
    struct Case {
        const char* name;
        uint32_t value;
        bool vst, directX;
        bool handledBySetup;
        uint32_t mode;
    };
    // The rows fit a value being handled when its mask shares a bit with the selection. For
    // example, 12 & 5 = 4 is handled, while 8 & 7 = 0 and 2 & 5 = 0 are not. Mask 1 shares a bit
    // with every selection shown.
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
    // Each row checks handling and mode independently, so a value that is not handled still
    // reports its mode.
    for (const auto& c : cases) {
        EXPECT_EQ(script::isHandled(c.value, script::setupSelection(c.vst, c.directX)), c.handledBySetup)
            << "case " << c.name;
        EXPECT_EQ(script::removalMode(c.value), c.mode) << "case " << c.name;
    }
    // From these results, VST adds 2 and DirectX adds 4 on top of the always-present 1. The
    // uninstaller's third flag brings the total to 15, so it adds 8, the help bit.
    EXPECT_EQ(script::setupSelection(false, true), 5u);
    EXPECT_EQ(script::setupSelection(true, true), 7u);
    EXPECT_EQ(script::uninstallSelection(false, true, false), 5u);
    EXPECT_EQ(script::uninstallSelection(true, true, true), 15u);
    // 196612: mode 3, mask 4, handled only with DoDirectX.
    EXPECT_TRUE(script::isHandled(196612, script::uninstallSelection(false, true, false)));
    // 196612 is 3 * 65536 + 4. Its mask 4 meets only a selection that carries DirectX.
    EXPECT_FALSE(script::isHandled(196612, script::uninstallSelection(true, false, true)));
}

// Script names are rejected before any path is built. This covers empty and dot names, separators,
// drive and UNC prefixes, wildcards, quotes, pipes and control characters.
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

    // Folders must be relative and made of non-empty, non-dot parts. This rules out a leading
    // backslash, a doubled or trailing one, and "." or "..".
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

    // A join needs an absolute folder and a plain name, and the result must stay within kMaxPath.
    // A name of exactly kMaxPath characters fails on length alone.
    std::wstring path;
    EXPECT_TRUE(script::joinScriptPath(L"C:\\Prog", L"a.dll", &path));
    EXPECT_EQ(narrow(path), "C:\\Prog\\a.dll");
    EXPECT_FALSE(script::joinScriptPath(L"", L"a.dll", &path)) << "case empty folder";
    EXPECT_FALSE(script::joinScriptPath(L"vstplugins", L"a.dll", &path)) << "case relative folder";
    EXPECT_FALSE(script::joinScriptPath(L"C:\\Prog", L"..\\a.dll", &path)) << "case climbing name";
    EXPECT_FALSE(script::joinScriptPath(L"C:\\Prog", std::wstring(script::kMaxPath, L'a'), &path))
        << "case too long";
}

// The entry quotes the script path after the program name, and parsing reverses that. A trailing
// space is accepted, but a missing, empty, unterminated or relative quote is refused. So are a
// quote inside the path and a path ending in a backslash.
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
        // The output is compared only when parsing succeeds, so failed rows make no claim about
        // its content.
        if (c.ok) {
            EXPECT_EQ(narrow(out), c.script) << "case " << narrow(c.entry);
        }
    }
}
