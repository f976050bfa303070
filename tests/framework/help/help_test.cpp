// Help: the path from the registry (with and without a trailing backslash, at the length limit,
// hostile values), the request for a page or a control popup, and the recorded viewer calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "help/help.h"
#include "plugin_descriptor.h"

namespace {

// One recorded call to the help viewer.
struct ViewerCall {
    HWND window;
    std::wstring path;
    UINT command;
    ULONG_PTR data;
};
// Global because RecordViewer is a plain function pointer with no context; SetUp clears it for
// each test.
std::vector<ViewerCall> g_calls;
BOOL RecordViewer(HWND window, const wchar_t* path, UINT command, ULONG_PTR data) {
    // The path is copied, so it survives the caller's buffer; a null path is kept as empty.
    g_calls.push_back({window, path ? path : L"", command, data});
    return TRUE;
}

// The delay's popup table.
const HelpPopup kDelayPopups[] = {{1000, 403}, {1001, 404}, {1002, 405}, {1003, 406}, {1004, 407},
                                  {1005, 408}, {1006, 409}, {1007, 410}, {1008, 411}, {0, 0}};

// Each test gets its own key under HKEY_LOCAL_MACHINE, named by process id and tick count, so runs
// do not share a HelpDir; the viewer is swapped for the recorder and restored in TearDown.
class HelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_key = L"Software\\pernitode\\ZephTest_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                std::to_wstring(GetTickCount());
        wcscpy(m_config.registryKey, m_key.c_str());
        wcscpy(m_config.helpFile, L"ZephLine.HLP");
        m_config.contextBase = 400;
        m_previous = SetWinHelpHandler(&RecordViewer);
        g_calls.clear();
    }
    void TearDown() override {
        SetWinHelpHandler(m_previous);
        // The key only ever holds values, so a plain RegDeleteKeyW removes it.
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, m_key.c_str());
    }
    // Stores "HelpDir" with `bytes` bytes of `text` (default: with its terminator).
    void setHelpDir(const std::wstring& text, DWORD type = REG_SZ, DWORD bytes = ~0u) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, m_key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        // The default size includes the terminator: "C:\Help\" is 8 characters, so 18 bytes; the
        // case stored without terminator passes 16.
        if (bytes == ~0u) bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
        RegSetValueExW(key, L"HelpDir", 0, type, reinterpret_cast<const BYTE*>(text.c_str()), bytes);
        RegCloseKey(key);
    }
    std::wstring helpPath() {
        wchar_t path[kHelpPathChars];
        // Filling with '#' makes an unterminated or untouched buffer show up in the result.
        wmemset(path, L'#', kHelpPathChars);
        const bool ok = ReadHelpPath(m_config, path);
        // On failure ReadHelpPath must still leave an empty string, and on success a non-empty
        // one.
        EXPECT_EQ(ok, path[0] != 0);
        return ok ? std::wstring(path) : L"(none)";
    }

    std::wstring m_key;
    HelpConfig m_config;
    WinHelpHandler m_previous = nullptr;
};

TEST_F(HelpTest, PathIsTheFolderFollowedDirectlyByTheFile) {
    const std::wstring limitFolder =
        L"C:\\" + std::wstring(259 - 12 - 4, L'a') + L"\\"; // 259 characters in all
    struct Case {
        const char* name;
        std::wstring folder;
        DWORD type;
        DWORD bytes;
        std::wstring expected;
    } cases[] = {
        {"trailing backslash", L"C:\\Help\\", REG_SZ, ~0u, L"C:\\Help\\ZephLine.HLP"},
        {"no trailing backslash", L"C:\\Help", REG_SZ, ~0u, L"C:\\HelpZephLine.HLP"},
        {"stored without terminator", L"C:\\Help\\", REG_SZ, 8 * sizeof(wchar_t), L"C:\\Help\\ZephLine.HLP"},
        {"at the length limit", limitFolder, REG_SZ, ~0u, limitFolder + L"ZephLine.HLP"},
        {"one past the limit", limitFolder + L"b", REG_SZ, ~0u, L"(none)"},
        {"far too long", std::wstring(5000, L'x'), REG_SZ, ~0u, L"(none)"},
        {"not a string", L"C:\\Help\\", REG_BINARY, ~0u, L"(none)"},
    };
    for (const Case& c : cases) {
        setHelpDir(c.folder, c.type, c.bytes);
        EXPECT_EQ(helpPath(), c.expected) << "case " << c.name;
    }
    // Confirms the limit case really totals 259 characters.
    EXPECT_EQ((limitFolder + L"ZephLine.HLP").size(), 259u);
}

TEST_F(HelpTest, NoRegisteredFolderMeansNoHelp) {
    EXPECT_EQ(helpPath(), L"(none)");
    HELPINFO info{};
    info.cbSize = sizeof info;
    EXPECT_FALSE(ShowPageHelp(m_config, nullptr, &info, kDelayPopups, 0));
    // With no HelpDir, nothing reaches the viewer.
    EXPECT_FALSE(ShowHelpContext(m_config, nullptr, 0));
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(HelpTest, PopupsForListedControlsAndThePageTopicOtherwise) {
    // The handles are only compared, never used as windows.
    const HWND page = reinterpret_cast<HWND>(0x1234);
    const HWND control = reinterpret_cast<HWND>(0x5678);
    struct Case {
        const char* name;
        int contextType; // 0: no HELPINFO
        int controlId;
        int pageOffset;
        HWND window;
        UINT command;
        ULONG_PTR data;
    } cases[] = {
        {"listed control", HELPINFO_WINDOW, 1003, 0, control, HELP_WM_HELP,
         reinterpret_cast<ULONG_PTR>(kDelayPopups)},
        {"listed control, page 2", HELPINFO_WINDOW, 1008, 1, control, HELP_WM_HELP,
         reinterpret_cast<ULONG_PTR>(kDelayPopups)},
        {"unlisted control, page 2", HELPINFO_WINDOW, 1009, 1, page, HELP_CONTEXT, 401},
        {"unlisted control, page 1", HELPINFO_WINDOW, 2000, 0, page, HELP_CONTEXT, 400},
        {"menu item", HELPINFO_MENUITEM, 1003, 0, page, HELP_CONTEXT, 400},
        {"page closing", 0, 0, 0, page, HELP_QUIT, 0},
    };
    for (const Case& c : cases) {
        HELPINFO info{};
        info.cbSize = sizeof info;
        info.iContextType = c.contextType;
        info.iCtrlId = c.controlId;
        // The control handle is set in every case, so popup calls target it while page-topic calls
        // go to the page.
        info.hItemHandle = control;
        const HelpCall call =
            PageHelpCall(m_config, page, c.contextType ? &info : nullptr, kDelayPopups, c.pageOffset);
        EXPECT_EQ(call.window, c.window) << "case " << c.name;
        EXPECT_EQ(call.command, c.command) << "case " << c.name;
        EXPECT_EQ(call.data, c.data) << "case " << c.name;
    }
    // The popup table goes to the viewer as DWORD pairs ending in 0.
    const DWORD* ids = reinterpret_cast<const DWORD*>(kDelayPopups);
    // Each HelpPopup is two DWORDs: entry 3, {1003, 406}, sits at indices 6 and 7, and entry 9's
    // terminating 0 at index 18.
    EXPECT_EQ(ids[6], 1003u);
    EXPECT_EQ(ids[7], 406u);
    EXPECT_EQ(ids[18], 0u);
}

TEST_F(HelpTest, TheViewerGetsTheComputedPathAndContext) {
    setHelpDir(L"C:\\Program Files\\pernitode\\");
    const HWND page = reinterpret_cast<HWND>(0x1234);
    HELPINFO info{};
    info.cbSize = sizeof info;
    info.iContextType = HELPINFO_WINDOW;
    info.iCtrlId = 1009;
    EXPECT_TRUE(ShowPageHelp(m_config, page, &info, kDelayPopups, 1));
    EXPECT_TRUE(ShowHelpContext(m_config, page, 0));
    // No HELPINFO is the page-closing request, which becomes HELP_QUIT with the same path.
    EXPECT_TRUE(ShowPageHelp(m_config, page, nullptr, kDelayPopups, 0));
    ASSERT_EQ(g_calls.size(), 3u);
    const std::wstring path = L"C:\\Program Files\\pernitode\\ZephLine.HLP";
    EXPECT_EQ(g_calls[0].path, path);
    EXPECT_EQ(g_calls[0].command, static_cast<UINT>(HELP_CONTEXT));
    EXPECT_EQ(g_calls[0].data, 401u);
    EXPECT_EQ(g_calls[1].data, 400u);
    EXPECT_EQ(g_calls[2].command, static_cast<UINT>(HELP_QUIT));
    EXPECT_EQ(g_calls[2].path, path);
}

TEST(HelpConfig, FileNameGivesTheSeriesKey) {
    struct Case {
        const char* file;
        int base;
        const wchar_t* key;
    } cases[] = {
        {"ZephLine.HLP", 400, L"Software\\pernitode\\ZephLine"},
        {"AmbrLine.HLP", 100, L"Software\\pernitode\\AmbrotLine"},
        {"AmbrotLine.HLP", 200, L"Software\\pernitode\\AmbrotLine"},
        {"PyrelLine.HLP", 100, L"Software\\pernitode\\PyrelLine"},
    };
    for (const Case& c : cases) {
        // The key comes from the help file's name, not simply its stem: a shorter name can map to
        // the same key as a longer one.
        PluginDescriptor plugin{};
        plugin.helpFile = c.file;
        plugin.helpBase = c.base;
        const HelpConfig config = HelpConfigOf(plugin);
        EXPECT_STREQ(config.registryKey, c.key) << "case " << c.file;
        EXPECT_EQ(std::wstring(config.helpFile), std::wstring(c.file, c.file + strlen(c.file)))
            << "case " << c.file;
        EXPECT_EQ(config.contextBase, c.base) << "case " << c.file;
        // The root is HKEY_LOCAL_MACHINE for every case.
        EXPECT_EQ(config.root, HKEY_LOCAL_MACHINE) << "case " << c.file;
    }
}

} // namespace
