// The keyboard hook with real key input (SendInput to a foreground window): shortcuts reach the
// editor as its commands by the table its window text and the shortcut switch choose, Tab moves the
// focus inside the maker's own windows, an in-place edit takes every key, and windows of other
// threads are never asked for their text.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>

#include "ctrl_test_support.h"

using namespace ctrltest;

namespace {

// Each pair is a virtual key and whether it goes down (true) or up (false). The scan code is
// filled in as well as the virtual key.
void sendKeys(std::initializer_list<std::pair<WORD, bool>> events) {
    std::vector<INPUT> inputs;
    for (const auto& e : events) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = e.first;
        in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(e.first, MAPVK_VK_TO_VSC));
        in.ki.dwFlags = e.second ? 0 : KEYEVENTF_KEYUP;
        inputs.push_back(in);
    }
    // The whole sequence is sent in one call. A short count means input was blocked, and the test
    // stops there.
    ASSERT_EQ(SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
}

void chord(WORD modifier, WORD key) {
    // Modifier down, key down and up, then modifier up, which is the order a typed chord arrives
    // in.
    sendKeys({{modifier, true}, {key, true}, {key, false}, {modifier, false}});
}

// Host window with a caption (one for the whole suite: top-level windows are slow to make under
// X11), the editor inside it, and a focusable control inside the editor.
class Keys : public ::testing::Test {
protected:
    // SetForegroundWindow plus a pump gives the host the foreground, which real key input needs in
    // order to reach this thread's windows.
    static void SetUpTestSuite() {
        host = CreateWindowExW(0, L"STATIC", L"Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 700, 400,
                               nullptr, nullptr, nullptr, nullptr);
        ShowWindow(host, SW_SHOW);
        SetForegroundWindow(host);
        Pump(150);
    }
    static void TearDownTestSuite() {
        DestroyWindow(host);
        host = nullptr;
    }
    // The editor's window text is the one the hook matches, and each test gets a fresh editor and
    // a tab-stop button to focus.
    void SetUp() override {
        ASSERT_NE(host, nullptr);
        editor = std::make_unique<RecordingWindow>(ZEPH_EDITOR_TEXT, WS_CHILD | WS_VISIBLE, host,
                                                   RECT{0, 0, 600, 300});
        focusTarget = CreateWindowExW(0, L"BUTTON", L"focus", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 80,
                                      24, editor->hwnd(), nullptr, nullptr, nullptr);
        ASSERT_TRUE(TakeFocus(host, focusTarget)) << "the test needs a foreground window";
    }
    // Calls are unwound until both the hook users and the use count read zero, so no hook or
    // registration carries into the next test.
    void TearDown() override {
        while (Seams()->state->hookUsers > 0)
            ZephUninitialize(TRUE);
        while (Seams()->state->useCount > 0)
            ZephUninitialize(FALSE);
        editor.reset();
        Pump(20);
    }
    void startHook(DWORD useShortcuts) {
        // The shortcut switch is written to the registry before the hook starts.
        WriteUserDword(L"Software\\pernitode\\Globals", L"UseShortcuts", useShortcuts);
        ZephInitialize(TRUE, host);
        ASSERT_NE(Seams()->state->keyboardHook, nullptr);
    }
    // The editor commands that one Ctrl chord produces.
    std::vector<WPARAM> commandsOf(WORD key, WORD modifier = VK_CONTROL) {
        editor->Clear();
        EXPECT_TRUE(TakeFocus(host, focusTarget));
        chord(modifier, key);
        // The first wait ends as soon as a command arrives. The short extra pump catches any
        // second command, so a key that posts twice shows up in the result.
        Pump(250, [&] { return !editor->Commands().empty(); });
        Pump(30);
        return editor->Commands();
    }
    GlobalsGuard globals;
    static HWND host;
    std::unique_ptr<RecordingWindow> editor;
    HWND focusTarget = nullptr;
};

HWND Keys::host = nullptr;

std::vector<WPARAM> command(WORD id) {
    // Shortcuts arrive with high word 1, the same form as the bar buttons' commands.
    return {MAKEWPARAM(id, 1)};
}
const std::vector<WPARAM> kNothing;

TEST_F(Keys, ShortcutsOfThisSystemsEditors) {
    startHook(1);
    ASSERT_EQ(GetForegroundWindow(), host) << "the test needs a foreground window";
    EXPECT_EQ(commandsOf('S'), command(IDM_SAVE)) << "case Ctrl+S";
    EXPECT_EQ(commandsOf('O'), command(IDM_OPEN)) << "case Ctrl+O";
    EXPECT_EQ(commandsOf('A'), command(IDM_SELECT_A)) << "case Ctrl+A";
    EXPECT_EQ(commandsOf('B'), command(IDM_SELECT_B)) << "case Ctrl+B";
    EXPECT_EQ(commandsOf('T'), command(IDM_COPY_AB)) << "case Ctrl+T";
    EXPECT_EQ(commandsOf('Z'), command(IDM_UNDO)) << "case Ctrl+Z";
    EXPECT_EQ(commandsOf(VK_F1), command(IDM_HELP)) << "case Ctrl+F1";
    EXPECT_EQ(commandsOf('Q'), kNothing) << "case Ctrl+Q";
    editor->Clear();
    // A plain S without Ctrl must post nothing.
    sendKeys({{'S', true}, {'S', false}});
    Pump(100);
    EXPECT_EQ(editor->Commands(), kNothing) << "case S without Ctrl";
}

TEST_F(Keys, OtherBuildsEditorsUseTheReducedTable) {
    SetWindowTextW(editor->hwnd(), ZEPH_EDITOR_TEXT_VST);
    startHook(1);
    EXPECT_EQ(commandsOf('S'), kNothing) << "case Ctrl+S";
    EXPECT_EQ(commandsOf('A'), kNothing) << "case Ctrl+A";
    EXPECT_EQ(commandsOf('Z'), command(IDM_UNDO)) << "case Ctrl+Z";
    EXPECT_EQ(commandsOf('I'), command(IDM_SETTINGS)) << "case Ctrl+I";
    // A text that matches neither table exactly gets no shortcuts, not even help.
    SetWindowTextW(editor->hwnd(), L"pernitode_x");
    EXPECT_EQ(commandsOf(VK_F1), kNothing) << "case a text that differs in case names no editor";
}

TEST_F(Keys, WithShortcutsOffOnlyHelpWorks) {
    // With the switch at 0, only Ctrl+F1 still posts its command.
    startHook(0);
    EXPECT_EQ(commandsOf('S'), kNothing) << "case Ctrl+S";
    EXPECT_EQ(commandsOf(VK_F1), command(IDM_HELP)) << "case Ctrl+F1";
}

// Unchecks control 1010 in the Settings dialog and confirms it with OK. It returns false until
// that dialog exists.
bool uncheckShortcutsAndOk(void*) {
    HWND dialog = FindThreadWindow(L"Settings");
    if (!dialog) return false;
    CheckDlgButton(dialog, 1010, BST_UNCHECKED);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
    return true;
}

TEST_F(Keys, SettingsDialogSwitchesShortcutsFromTheNextKey) {
    startHook(1);
    EXPECT_EQ(commandsOf('S'), command(IDM_SAVE));
    tagDlgInfo info{};
    info.editorWindow = editor->hwnd();
    strcpy(info.registryName, "ZephCtrlKeysTest");
    // The callback is queued first and then fires inside DialogSettings' modal loop.
    RunInModalLoop(uncheckShortcutsAndOk, nullptr);
    DialogSettings(&info);
    Pump(50);
    EXPECT_EQ(commandsOf('S'), kNothing) << "case Ctrl+S after unchecking";
    EXPECT_EQ(commandsOf(VK_F1), command(IDM_HELP)) << "case Ctrl+F1 after unchecking";
    // Deletes the registry key named after the record's registry name once the test is done.
    DeleteUserKey(L"Software\\pernitode\\ZephCtrlKeysTest");
}

TEST_F(Keys, KeysTheFocusedLibraryControlLeavesGoOnToTheShortcuts) {
    startHook(1);
    // A control of the library's own button class has focus here, and keys it leaves alone still
    // reach the shortcut table.
    HWND button = CreateWindowExW(0, L"zephctrl_BUTTON", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 100, 10, 40,
                                  24, editor->hwnd(), nullptr, nullptr, nullptr);
    ASSERT_NE(button, nullptr);
    focusTarget = button;
    EXPECT_EQ(commandsOf('S'), command(IDM_SAVE));
    DestroyWindow(button);
}

TEST_F(Keys, InPlaceEditTakesEveryKey) {
    startHook(1);
    HWND edit = CreateWindowExW(0, L"zephctrl_FADEREDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 100, 10,
                                80, 20, editor->hwnd(), nullptr, Library(), nullptr);
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(TakeFocus(host, edit));
    editor->Clear();
    // Typed as separate key presses. The edit must end up with each character exactly once, and
    // Ctrl+S must not become a shortcut.
    sendKeys(
        {{'1', true}, {'1', false}, {VK_OEM_COMMA, true}, {VK_OEM_COMMA, false}, {'5', true}, {'5', false}});
    chord(VK_CONTROL, 'S');
    Pump(300);
    wchar_t text[32] = {};
    GetWindowTextW(edit, text, 32);
    EXPECT_STREQ(text, L"1,5") << "typed characters reach the edit once";
    std::vector<WPARAM> shortcuts;
    // Only high word 1 counts as a shortcut, since the edit's own notifications reach the editor
    // with other codes.
    for (WPARAM w : editor->Commands())
        if (HIWORD(w) == 1) shortcuts.push_back(w); // the edit's own notifications have other codes
    EXPECT_EQ(shortcuts, kNothing) << "no shortcut while the edit has the focus";
    DestroyWindow(edit);
}

TEST_F(Keys, TabMovesTheFocusInsideTheMakersWindows) {
    startHook(1);
    // A dialog-procedure class with WS_EX_CONTROLPARENT under the maker's class prefix, containing
    // two tab-stop buttons.
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefDlgProcW;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"pernitode_TestPage";
    RegisterClassExW(&wc);
    HWND page = CreateWindowExW(WS_EX_CONTROLPARENT, L"pernitode_TestPage", L"", WS_CHILD | WS_VISIBLE, 0,
                                100, 300, 100, editor->hwnd(), nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(page, nullptr);
    HWND first = CreateWindowExW(0, L"BUTTON", L"1", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 40, 20, page,
                                 reinterpret_cast<HMENU>(1), nullptr, nullptr);
    HWND second = CreateWindowExW(0, L"BUTTON", L"2", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 50, 0, 40, 20, page,
                                  reinterpret_cast<HMENU>(2), nullptr, nullptr);
    ASSERT_TRUE(TakeFocus(host, first));
    sendKeys({{VK_TAB, true}, {VK_TAB, false}});
    Pump(300, [&] { return GetFocus() == second; });
    EXPECT_EQ(GetFocus(), second) << "case Tab";
    chord(VK_SHIFT, VK_TAB);
    Pump(300, [&] { return GetFocus() == first; });
    EXPECT_EQ(GetFocus(), first) << "case Shift+Tab";

    // Outside such windows Tab is left alone.
    HWND other = CreateWindowExW(0, L"BUTTON", L"3", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 200, 10, 40, 20,
                                 editor->hwnd(), nullptr, nullptr, nullptr);
    ASSERT_TRUE(TakeFocus(host, other));
    sendKeys({{VK_TAB, true}, {VK_TAB, false}});
    Pump(100);
    EXPECT_EQ(GetFocus(), other) << "case Tab in a window of another class";
    DestroyWindow(page);
    DestroyWindow(other);
    UnregisterClassW(L"pernitode_TestPage", GetModuleHandleW(nullptr));
}

// Alt+letter moves the focus to the control whose caption marks the letter, or to the control after
// a label (a hidden "STATIC" row) that marks it; captions sharing a letter take turns; a disabled
// control, a letter nobody marks and a focus outside the editor leave the focus where it is.
TEST_F(Keys, AltLetterMovesTheFocusToTheCaptionsControl) {
    startHook(1);
    // Every child is 200 high and sits at y 60 in the editor, and they are placed left to right by
    // x.
    auto child = [&](const wchar_t* windowClass, const wchar_t* text, DWORD style, int x) {
        return CreateWindowExW(0, windowClass, text, WS_CHILD | style, x, 60, 50, 200, editor->hwnd(),
                               nullptr, nullptr, nullptr);
    };
    const DWORD control = WS_VISIBLE | WS_TABSTOP;
    // A label whose row is not visible, which marks L for the fader created right after it.
    child(L"STATIC", L"&Level:", 0, 10);
    HWND level = child(ZEPHCTRL_FADER, L"", control, 10);
    HWND mix = child(ZEPHCTRL_FADER, L"&Mix", control, 70);
    HWND output = child(ZEPHCTRL_BUTTON, L"&Output", control, 130);
    HWND mode = child(ZEPHCTRL_BUTTONROW, L"LP-&Mode", control, 190);
    HWND disabled = child(ZEPHCTRL_BUTTON, L"&Width", control | WS_DISABLED, 250);
    // A doubled ampersand is a literal ampersand, so this caption marks no letter.
    child(ZEPHCTRL_BUTTON, L"Rock && Roll", control, 310);
    // A button outside the editor, directly in the host, whose caption marks L.
    HWND outside = CreateWindowExW(0, L"BUTTON", L"&Level", WS_CHILD | control, 10, 300, 60, 24, host,
                                   nullptr, nullptr, nullptr);
    ASSERT_TRUE(level && mix && output && mode && disabled && outside);

    struct Case {
        const char* name;
        HWND from;
        WORD letter;
        HWND expected;
    } cases[] = {
        {"Alt+L: the fader after the hidden label", focusTarget, 'L', level},
        {"Alt+O: the button's own caption", focusTarget, 'O', output},
        {"Alt+M: the first caption after the focus", focusTarget, 'M', mix},
        {"Alt+M again: the next caption with M", mix, 'M', mode},
        {"Alt+M round the end", mode, 'M', mix},
        {"Alt+W: a disabled control", focusTarget, 'W', focusTarget},
        {"Alt+R: a doubled ampersand marks nothing", focusTarget, 'R', focusTarget},
        {"Alt+Q: no caption", focusTarget, 'Q', focusTarget},
        {"Alt+L outside the editor", outside, 'L', outside},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(TakeFocus(host, c.from)) << "case " << c.name;
        chord(VK_MENU, c.letter);
        Pump(300, [&] { return GetFocus() != c.from; });
        Pump(30);
        EXPECT_EQ(GetFocus(), c.expected) << "case " << c.name;
    }
    // Alt released before the letter: the same, and Alt's release enters no menu mode.
    ASSERT_TRUE(TakeFocus(host, focusTarget));
    // Alt comes up before the letter, which must still count as the mnemonic. The shortcut check
    // afterwards shows that no menu mode took over the keys.
    sendKeys({{VK_MENU, true}, {'O', true}, {VK_MENU, false}, {'O', false}});
    Pump(300, [&] { return GetFocus() == output; });
    EXPECT_EQ(GetFocus(), output) << "case Alt up before O";
    EXPECT_EQ(commandsOf('S'), command(IDM_SAVE)) << "case a shortcut after the mnemonics";
    DestroyWindow(outside);
}

struct BlockedWindow {
    HWND parent;
    HWND window = nullptr;
    // Both events are manual-reset, so they stay signalled once set and the test can poll them.
    HANDLE created = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
};

DWORD WINAPI blockedThread(void* param) {
    auto* b = static_cast<BlockedWindow*>(param);
    // A window on another thread with the editor's text. Its thread does not pump messages while
    // it waits, so any message sent to this window would block.
    b->window = CreateWindowExW(WS_EX_NOPARENTNOTIFY, L"STATIC", ZEPH_EDITOR_TEXT, WS_CHILD | WS_VISIBLE, 0,
                                0, 10, 10, b->parent, nullptr, nullptr, nullptr);
    // First in the enumeration of the host's children, ahead of the test's own editor.
    SetWindowPos(b->window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetEvent(b->created);
    // The wait gives up after 5000 ms, so the thread ends even if the test never sets the event.
    WaitForSingleObject(b->release, 5000); // answers no messages meanwhile
    DestroyWindow(b->window);
    return 0;
}

TEST_F(Keys, WindowsOfOtherThreadsAreNeverAskedForTheirText) {
    startHook(1);
    BlockedWindow blocked;
    blocked.parent = host;
    HANDLE thread = CreateThread(nullptr, 0, blockedThread, &blocked, 0, nullptr);
    // Waits up to 5000 ms, pumping messages meanwhile, until the other thread has created and
    // raised its window.
    Pump(5000, [&] { return WaitForSingleObject(blocked.created, 0) == WAIT_OBJECT_0; });
    ASSERT_EQ(WaitForSingleObject(blocked.created, 0), WAIT_OBJECT_0);
    ASSERT_TRUE(TakeFocus(host, focusTarget));
    const DWORD start = GetTickCount();
    EXPECT_EQ(commandsOf('S'), command(IDM_SAVE)) << "our own editor is found past the other thread's window";
    // The shortcut must arrive well before the blocked thread's 5000 ms timeout. That shows the
    // search skipped the foreign window instead of sending it a message.
    EXPECT_LT(GetTickCount() - start, 2000u) << "the search did not wait for the blocked thread";
    EXPECT_EQ(GetWindow(host, GW_CHILD), blocked.window) << "the blocked thread's window comes first";
    // Releasing the thread lets it destroy its window. The handles are closed only after the
    // thread has ended, because it still uses the struct.
    SetEvent(blocked.release);
    Pump(5000, [&] { return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; });
    CloseHandle(thread);
    CloseHandle(blocked.created);
    CloseHandle(blocked.release);
}

} // namespace
