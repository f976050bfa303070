// The framework page on the test effect's pages: page information, the windows it creates from
// the layout, the editor commands, help, the meter row and the guards for a page without a filter.
#include <gtest/gtest.h>

#include <cwchar>

#include "effect_page.h"
#include "help/help.h"
#include "message_box.h"
#include "page_test_support.h"
#include "test_page.h"
#include "zeph_ctrl_seams.h"

using namespace pagetest;

namespace {

// A reference to the shared list that the RecordedMessageBoxes handler appends to, so tests can
// read and clear it directly.
std::vector<std::wstring>& g_boxes = RecordedBoxTexts();
// A reference to the shared list that RecordHelp appends to. Since RecordedHelp returns a
// function-local static, this namespace-scope reference is valid however the files' initialisation
// is ordered.
std::vector<HelpRecord>& g_help = RecordedHelp();

// Each test starts with no recorded view sends, a zero trim, and the effect's MIDI output routed
// into the recording member. TearDown detaches that output before the members are destroyed.
class PageTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestView::sends.clear();
        TestView::trim = 0.0f;
        params.SetMidiOut(&midi);
    }
    void TearDown() override { params.SetMidiOut(nullptr); }
    // Constructing it installs the recording message-box handler and empties the shared text list.
    RecordedMessageBoxes boxes;
    RecordedHelpRequests help;
    RecordingTestEffect params;
    RecordingMidiOut midi;
};

} // namespace

// The sizes show the meter column's effect: 300 is the layout's client width, and 362 adds the
// column (a difference of 62). A missing ShowMeter value gives 362, so the test plug-in's default
// shows the row. The help context is 100 on page 1 and 101 on page 2, its base plus the page
// index.
TEST_F(PageTest, PageInfoSizeFollowsTheMeterRow) {
    const PageInfoCase cases[] = {
        {"meter on, page 1", 1, 1, 362, L"ZephTestEffect", 100},
        {"meter missing, page 2", -1, 2, 362, L"Second", 101},
        {"meter off, page 1", 0, 1, 300, L"ZephTestEffect", 100},
        {"meter off, page 2", 0, 2, 300, L"Second", 101},
    };
    // ExpectPageInfo sets ShowMeter for the length of one case, opens the page without activating
    // it, and checks its page information.
    for (const PageInfoCase& c : cases)
        ExpectPageInfo(params.privateInterface(), c);
}

TEST_F(PageTest, ControlsFollowTheLayoutShiftedByTheMeterColumn) {
    // Both ShowMeter values run against both pages, so four window trees are checked.
    for (int showMeter : {1, 0}) {
        for (int pageNumber : {1, 2}) {
            const std::string name =
                std::string("page ") + std::to_string(pageNumber) + (showMeter ? " meter" : "");
            // It is declared before the page, so the page closes while the setting still holds.
            // The old value is restored at the end of each iteration.
            ShowMeterSetting meter(showMeter);
            OpenPage page(pageNumber, params.privateInterface());
            HWND window = page.window();
            ASSERT_TRUE(window) << "case " << name;
            // The page window's own caption is the same on both pages and with or without the
            // meter.
            EXPECT_EQ(WindowText(window), L"pernitode_X") << "case " << name;

            const EditorLayout& layout = pageNumber == 1 ? kTestPage1Layout : kTestPage2Layout;
            std::vector<ControlLayout> expected;
            // Every layout row moves right by the column width when the meter shows. For example,
            // a row at left 10 is expected at 10 + kMeterColumnWidth.
            const int shift = showMeter ? kMeterColumnWidth : 0;
            for (int i = 0; i < layout.rowCount; ++i) {
                ControlLayout r = layout.rows[i];
                r.left += shift;
                r.right += shift;
                expected.push_back(r);
            }
            // The three meter rows come after all layout rows and are not shifted.
            if (showMeter) expected.insert(expected.end(), kMeterRows, kMeterRows + 3);

            // The page's children in creation order are the rows in table order.
            std::vector<HWND> children;
            for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
                children.push_back(child);
            // Stops this case on a count mismatch, so the loop below never indexes past the
            // children.
            ASSERT_EQ(children.size(), expected.size()) << "case " << name;
            for (size_t i = 0; i < expected.size(); ++i) {
                const ControlLayout& r = expected[i];
                const std::string row = name + " row " + std::to_string(r.id);
                HWND child = children[i];
                // Class names are compared without case, because the table's spelling may differ
                // in case from the name the window reports.
                EXPECT_EQ(_wcsicmp(ClassName(child).c_str(), r.windowClass), 0) << "case " << row;
                EXPECT_EQ(GetDlgCtrlID(child), r.id) << "case " << row;
                // ChildRect gives coordinates in the page's client area, the same frame as the
                // layout table.
                const RECT rect = ChildRect(child);
                EXPECT_EQ(rect.left, r.left) << "case " << row;
                EXPECT_EQ(rect.top, r.top) << "case " << row;
                EXPECT_EQ(rect.right, r.right) << "case " << row;
                EXPECT_EQ(rect.bottom, r.bottom) << "case " << row;
                const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
                const bool label = wcscmp(r.windowClass, L"STATIC") == 0;
                // STATIC rows are the only ones expected to be hidden; every other row must be
                // visible.
                EXPECT_EQ((style & WS_VISIBLE) != 0, !label) << "case " << row;
                // Labels and meters take no focus; the others are tab stops.
                const bool focusable = !label && wcscmp(r.windowClass, ZEPHCTRL_LABEL) != 0 &&
                                       wcscmp(r.windowClass, ZEPHCTRL_VUMETER) != 0;
                if (focusable) {
                    EXPECT_NE(style & WS_TABSTOP, 0) << "case " << row;
                }
                EXPECT_EQ(WindowText(child), std::wstring(r.caption)) << "case " << row;
            }
            // The meter control exists exactly when ShowMeter is 1.
            EXPECT_EQ(page.control(IDC_METER) != nullptr, showMeter == 1) << "case " << name;
        }
    }
}

TEST_F(PageTest, SlotCommandsSelectCopyAndRedrawTheBar) {
    ShowMeterSetting meter(1);
    OpenPage page(1, params.privateInterface());
    TestView view = params.view();
    // Slot A holds level 0.5 before anything switches slots.
    view.SetLevel(0.5f, 0);

    page.send(WM_COMMAND, Command(IDM_SELECT_B), 0);
    EXPECT_EQ(params.CurrentSlotIndex(), 1);
    // This value lands in slot B, so reading 0.5 after the switch back shows that each slot keeps
    // its own program.
    view.SetLevel(0.9f, 0);
    page.send(WM_COMMAND, Command(IDM_SELECT_A), 0);
    EXPECT_EQ(params.CurrentSlotIndex(), 0);
    float gain = 0;
    view.GetLevel(&gain, 0);
    EXPECT_FLOAT_EQ(gain, 0.5f) << "slot A keeps its own program";

    // Copy A onto B: B's gain becomes A's.
    page.send(WM_COMMAND, Command(IDM_COPY_AB), 0);
    // Slot A is current again here, so this copy overwrites B with A's program. The two stored
    // programs must then compare equal.
    uint8_t a[16], b[16];
    params.GetSlotProgram(0, a);
    params.GetSlotProgram(1, b);
    EXPECT_EQ(memcmp(a, b, sizeof(a)), 0);

    // Copy and paste change nothing.
    view.SetLevel(0.7f, 0);
    page.send(WM_COMMAND, Command(IDM_COPY), 0);
    page.send(WM_COMMAND, Command(IDM_PASTE), 0);
    params.GetSlotProgram(1, b);
    params.GetSlotProgram(0, a);
    EXPECT_NE(memcmp(a, b, sizeof(a)), 0);
    EXPECT_EQ(params.CurrentSlotIndex(), 0);
}

TEST_F(PageTest, OpenAndSaveRunThroughTheFileDialogsFromThePageQueue) {
    ShowMeterSetting meter(1);
    OpenPage page(1, params.privateInterface());
    // The file dialogs run through replaceable function pointers. The old ones are kept so the
    // test can put them back at its end.
    ZephCtrlSeams* seams = ctrltest::Seams();
    ASSERT_TRUE(seams);
    auto oldOpen = seams->getOpenFileName;
    auto oldSave = seams->getSaveFileName;
    // The counter is static so the capture-free lambdas below can reach it; only a lambda without
    // captures converts to the plain function pointer the seam holds.
    static int dialogs;
    dialogs = 0;
    seams->getOpenFileName = [](OPENFILENAMEW* request) -> BOOL {
        ++dialogs;
        wcscpy(request->lpstrFile, L"C:\\programs\\echo.fxp");
        return TRUE;
    };
    seams->getSaveFileName = [](OPENFILENAMEW* request) -> BOOL {
        ++dialogs;
        wcscpy(request->lpstrFile, L"C:\\programs\\saved.fxp");
        return TRUE;
    };

    // The command only queues the dialog (it may come from inside the keyboard hook).
    page.send(WM_COMMAND, Command(IDM_OPEN), 0);
    // No dialog has run yet right after the send, which shows the command was only queued.
    EXPECT_EQ(dialogs, 0);
    // Pumping delivers the queued request. The stub dialog then returns its path, and the effect
    // loads it.
    Pump();
    EXPECT_EQ(dialogs, 1);
    ASSERT_EQ(params.loaded.size(), 1u);
    EXPECT_EQ(params.loaded[0], "C:\\programs\\echo.fxp");

    page.send(WM_COMMAND, Command(IDM_SAVE), 0);
    // Save is queued the same way: the dialog count does not move until the pump.
    EXPECT_EQ(dialogs, 1);
    Pump();
    ASSERT_EQ(params.saved.size(), 1u);
    EXPECT_EQ(params.saved[0], "C:\\programs\\saved.fxp");

    // The frame's messages work on their own too.
    page.send(DLGM_SAVEPROGRAM, reinterpret_cast<WPARAM>(L"D:\\x.fxp"), 0);
    ASSERT_EQ(params.saved.size(), 2u);
    EXPECT_EQ(params.saved[1], "D:\\x.fxp");
    // Restores the original dialog functions so later tests use the real ones.
    seams->getOpenFileName = oldOpen;
    seams->getSaveFileName = oldSave;
}

// Undo and redo at the ends of the history say so in a message box: like the other modal
// commands, it runs from the page's queue, never inside the keyboard hook that sent the command.
TEST_F(PageTest, UndoAndRedoRunFromThePageQueue) {
    ShowMeterSetting meter(1);
    OpenPage page(1, params.privateInterface());
    const struct {
        WORD id;
        const wchar_t* box;
    } cases[] = {{IDM_UNDO, L"Undo nicht implementiert !"}, {IDM_REDO, L"Redo nicht implementiert !"}};
    for (const auto& c : cases) {
        // Each command gets its own check, so the shared box list is emptied first.
        g_boxes.clear();
        page.send(WM_COMMAND, Command(c.id), 0);
        // Empty right after the send, because the box appears only once the queued command runs.
        EXPECT_TRUE(g_boxes.empty()) << "case command " << c.id;
        Pump();
        EXPECT_EQ(g_boxes, std::vector<std::wstring>{c.box}) << "case command " << c.id;
    }
}

TEST_F(PageTest, SettingsDialogRunsFromThePageQueueAndSettingsChangedReopensPorts) {
    ShowMeterSetting meter(1);
    ctrltest::GlobalsGuard globals;
    OpenPage page(1, params.privateInterface());
    // Static for the same reason as the dialog counter: the callback is a capture-free lambda.
    static bool sawDialog;
    sawDialog = false;
    page.send(WM_COMMAND, Command(IDM_SETTINGS), 0);
    // Cancel the settings dialog from inside its modal loop.
    ctrltest::RunInModalLoop(
        [](void*) -> bool {
            // Returns false while the settings window does not exist yet. Once the window is
            // found, it posts the cancel and returns true.
            HWND dialog = ctrltest::FindThreadWindow(L"Settings");
            if (!dialog) return false;
            sawDialog = true;
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            return true;
        },
        nullptr);
    // 300 ms of pumping gives the queued command time to open the modal dialog and the callback
    // time to cancel it.
    Pump(300);
    EXPECT_TRUE(sawDialog);
    // A cancelled dialog leaves the MIDI ports alone.
    EXPECT_EQ(params.openMidiPortsCalls, 0) << "cancel posts nothing";

    // The settings-changed command reopens the ports directly, without a dialog or a pump, and
    // does it once.
    page.send(WM_COMMAND, Command(IDM_SETTINGS_CHANGED), 0);
    EXPECT_EQ(params.openMidiPortsCalls, 1);
}

TEST_F(PageTest, HelpCommandPopupsAndClosing) {
    ShowMeterSetting meter(1);
    // It writes HelpDir for the duration of the test, and the page builds its help file path from
    // that folder.
    HelpFolder folder(L"C:\\help\\");
    {
        OpenPage page(2, params.privateInterface());
        PROPPAGEINFO info{};
        ASSERT_EQ(page.page()->GetPageInfo(&info), S_OK);
        EXPECT_STREQ(info.pszHelpFile, L"C:\\help\\ZephLine.HLP");
        // The page information strings are allocated for the caller and must be freed with
        // CoTaskMemFree.
        CoTaskMemFree(info.pszTitle);
        CoTaskMemFree(info.pszHelpFile);

        page.send(WM_COMMAND, Command(IDM_HELP), 0);
        ASSERT_EQ(g_help.size(), 1u);
        EXPECT_EQ(g_help[0].command, static_cast<UINT>(HELP_CONTEXT));
        // This is the plug-in's base topic, 100, even though page 2's own context is 101.
        EXPECT_EQ(g_help[0].data, 100u) << "the help command opens the plug-in's topic on both pages";
        EXPECT_EQ(g_help[0].path, L"C:\\help\\ZephLine.HLP");

        // F1 over the right fader: its popup; over the trim fader (not in the table): the page topic.
        page.help(kIdcRight);
        page.help(kIdcTrimFader);
        ASSERT_EQ(g_help.size(), 3u);
        EXPECT_EQ(g_help[1].command, static_cast<UINT>(HELP_WM_HELP));
        EXPECT_EQ(g_help[1].window, page.control(kIdcRight));
        // The popup data is a pointer to pairs of control id and topic, ended by a zero id, which
        // the loop below walks.
        const auto* popups = reinterpret_cast<const DWORD*>(g_help[1].data);
        ASSERT_TRUE(popups);
        bool found = false;
        for (int i = 0; popups[2 * i]; ++i)
            if (popups[2 * i] == kIdcRight) found = popups[2 * i + 1] == 106;
        EXPECT_TRUE(found) << "the right fader pops up 106";
        EXPECT_EQ(g_help[2].command, static_cast<UINT>(HELP_CONTEXT));
        // A control with no popup entry falls back to the page's context, 100 + 1 on page 2.
        EXPECT_EQ(g_help[2].data, 101u);
    }
    // Leaving the block closes the page, and closing adds one more help call.
    ASSERT_EQ(g_help.size(), 4u);
    EXPECT_EQ(g_help[3].command, static_cast<UINT>(HELP_QUIT)) << "closing the page closes its help";
}

TEST_F(PageTest, MeterRowSourceButtonAndPeakReset) {
    ShowMeterSetting meter(1);
    OpenPage page(1, params.privateInterface());
    ASSERT_TRUE(page.control(IDC_METER_SOURCE));
    // The default of 9 makes a missing value visible: only a stored 1 passes.
    EXPECT_EQ(ctrltest::ReadUserDword(L"Software\\pernitode\\ZephTestEffect", L"ShowMeter", 9), 1u);
    // It starts at 0, so the check fails unless connecting the page writes 1.
    BYTE active = 0;
    params.GetMeterActive(&active);
    EXPECT_EQ(active, 1) << "a page with the meter row switches the meter on";

    // The meter panel is the last panel of the page's frame record.
    auto title = [&] {
        tagDlgInfo* info = page.object()->frame();
        return std::wstring(DlgInfoPanels(info)[info->panelCount - 1].title);
    };
    auto source = [&] {
        // It starts at 9, so a read that writes nothing cannot look like a valid source.
        BYTE value = 9;
        params.GetMeterSource(&value);
        return value;
    };
    // Source 1 goes with the "Input" title and source 0 with "Output"; each I/O click flips
    // between them.
    EXPECT_EQ(title(), L"Input");
    page.notify(IDC_METER_SOURCE, BTN_CLICKED, 0);
    EXPECT_EQ(source(), 0);
    EXPECT_EQ(title(), L"Output");
    page.notify(IDC_METER_SOURCE, BTN_CLICKED, 0);
    EXPECT_EQ(source(), 1);
    EXPECT_EQ(title(), L"Input") << "I/O twice returns to the input";

    // Reset: the peak hold drops to 0.
    float block[8] = {0.5f, -0.75f, 0.25f, 0.1f, 0, 0, 0, 0};
    params.MeterInputBlock(block, 4, 2);
    float peak = 0;
    params.GetPeakHold(&peak);
    EXPECT_GT(peak, 0.0f);
    page.notify(IDC_METER_RESET, BTN_CLICKED, 0);
    params.GetPeakHold(&peak);
    EXPECT_EQ(peak, 0.0f);

    // The timer runs under its own non-zero id.
    EXPECT_TRUE(KillTimer(page.window(), kMeterTimerId));
}

namespace {

// The test plug-in as one with meters of its own (interface layout B), for one test.
class OwnMetersPlugin {
public:
    // Copies the whole descriptor, then switches it to own meters and layout B. The destructor
    // puts back the copy, so later tests see the original plug-in.
    OwnMetersPlugin() : m_saved(g_testPlugin) {
        g_testPlugin.meter = MeterKind::Own;
        g_testPlugin.layout = InterfaceLayout::B;
    }
    ~OwnMetersPlugin() { g_testPlugin = m_saved; }
    // Copying is disabled, so the saved descriptor is restored exactly once.
    OwnMetersPlugin(const OwnMetersPlugin&) = delete;
    OwnMetersPlugin& operator=(const OwnMetersPlugin&) = delete;

private:
    PluginDescriptor m_saved;
};

} // namespace

TEST_F(PageTest, PageWithOwnMetersHasNoMeterRowWhateverShowMeterSays) {
    ShowMeterSetting meter(1);
    OwnMetersPlugin own;
    // Created after `own`, so it is built while the descriptor says layout B.
    RecordingTestEffect ownParams; // its interface in layout B
    ownParams.SetMidiOut(&midi);
    // Reset so that only ticks from this page count toward the check below.
    TestView::meterTicks = 0;
    OpenPage page(1, ownParams.privateInterface());
    ASSERT_TRUE(page.window());

    PROPPAGEINFO info{};
    ASSERT_EQ(page.page()->GetPageInfo(&info), S_OK);
    // The width stays at the layout's 300 even though ShowMeter is 1, because a plug-in with its
    // own meters gets no meter column.
    EXPECT_EQ(info.size.cx, 300) << "case the layout's client rectangle, unwidened";
    EXPECT_EQ(info.size.cy, 284);
    CoTaskMemFree(info.pszTitle);
    CoTaskMemFree(info.pszHelpFile);

    // The children are exactly the rows, unshifted: no meter, no "R", no "I/O".
    std::vector<int> children, rows;
    for (HWND child = GetWindow(page.window(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(GetDlgCtrlID(child));
        // Every child starts left of x 300, that is, inside the unwidened layout.
        EXPECT_LT(ChildRect(child).left, 300) << "case row " << GetDlgCtrlID(child) << " inside the layout";
    }
    for (int i = 0; i < kTestPage1Layout.rowCount; ++i)
        rows.push_back(kTestPage1Layout.rows[i].id);
    EXPECT_EQ(children, rows);
    const ControlLayout& first = kTestPage1Layout.rows[0];
    EXPECT_EQ(ChildRect(page.control(first.id)).left, first.left) << "case no meter column";
    tagDlgInfo* frame = page.object()->frame();
    ASSERT_TRUE(frame);
    // The frame has exactly the layout's panels, with no meter panel added.
    EXPECT_EQ(frame->panelCount, kTestPage1Layout.panelCount) << "case no meter panel";
    for (int i = 0; i < frame->panelCount; ++i)
        EXPECT_NE(std::wstring(DlgInfoPanels(frame)[i].title ? DlgInfoPanels(frame)[i].title : L""),
                  L"Input");
    // The sentinel 9 again, this time expected to become 0.
    BYTE active = 9;
    ownParams.GetMeterActive(&active);
    EXPECT_EQ(active, 0) << "case connecting switched no meter on";

    // A click from a button the page does not handle is not handled (result 0).
    HWND stray = CreateWindowExW(0, ZEPHCTRL_BUTTON, L"", WS_CHILD, 0, 0, 10, 10, page.window(),
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(1999)), nullptr, nullptr);
    ASSERT_TRUE(stray);
    // Called directly with the button's handle in lParam, the way a click notification reaches the
    // page.
    EXPECT_EQ(page.object()->OnReceiveMessage(page.window(), BTN_CLICKED, 0, reinterpret_cast<LPARAM>(stray)),
              0);
    DestroyWindow(stray);

    // The effect page's meter timer keeps running (every 20 ms): it ticks while messages are pumped.
    for (int i = 0; i < 100 && TestView::meterTicks < 3; ++i)
        Pump(20);
    EXPECT_GE(TestView::meterTicks, 3);
    EXPECT_TRUE(KillTimer(page.window(), kMeterTimerId));
}

TEST_F(PageTest, DisconnectedPageIgnoresNotificationsAndCommands) {
    ShowMeterSetting meter(1);
    OpenPage page(1, params.privateInterface());
    TestView view = params.view();
    // With zero objects the page is disconnected, but its window stays open.
    ASSERT_EQ(page.page()->SetObjects(0, nullptr), S_OK);
    float before = 0;
    view.GetLevel(&before, 0);
    // Fader values travel as the float's bit pattern in wParam.
    page.notify(kIdcLevel, FDN_VALUE0, static_cast<WPARAM>(ZephFloatToBits(0.9f)));
    page.notify(kIdcLevel, FDN_TEXT0, reinterpret_cast<WPARAM>(L"0.3"));
    page.notify(kIdcOutput, BTN_CLICKED, 0);
    page.notify(kIdcMode, BRN_SELECT, 2);
    page.notify(IDC_METER_SOURCE, BTN_CLICKED, 0);
    page.send(WM_COMMAND, Command(IDM_SELECT_B), 0);
    page.send(WM_COMMAND, Command(IDM_SETTINGS_CHANGED), 0);
    page.send(WM_COMMAND, MAKEWPARAM(ID_EDITOR_REFRESH, 0), 0);
    // Runs anything the commands queued, so the checks below also cover deferred work.
    Pump();
    float after = 0;
    view.GetLevel(&after, 0);
    EXPECT_EQ(after, before);
    int mode = -1;
    view.GetMode(&mode);
    // Mode stays 0 although the bar notification asked for 2.
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(params.CurrentSlotIndex(), 0);
    EXPECT_EQ(params.openMidiPortsCalls, 0);
    BYTE source = 0;
    params.GetMeterSource(&source);
    // The source stays 1 (input), so the I/O click was ignored.
    EXPECT_EQ(source, 1);

    // Connected again: everything is shown afresh.
    IUnknown* object = params.privateInterface();
    view.SetLevel(0.8f, 0);
    // The level was set while disconnected. The fader showing 0.8 proves that reconnecting
    // refreshes the controls from the parameters.
    ASSERT_EQ(page.page()->SetObjects(1, &object), S_OK);
    EXPECT_FLOAT_EQ(FaderValue(page.control(kIdcLevel), 0), 0.8f);
}

TEST_F(PageTest, DialogManagerCommandsRefreshNothing) {
    ShowMeterSetting meter(1);
    params.view().SetLevel(0.5f, 0);
    OpenPage page(2, params.privateInterface());
    HWND fit = page.control(kIdcInvertL);
    HWND gain = page.control(kIdcLeft);
    // Show something the parameters do not say, then let Enter and Escape arrive.
    SendMessageW(fit, BTM_SETSTATE, 0, 1);
    SendMessageW(gain, FDM_SETVALUE, 0, ZephFloatToBits(0.1f));
    page.send(WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
    page.send(WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
    EXPECT_TRUE(ButtonState(fit)) << "IDOK and IDCANCEL are no control of the page";
    EXPECT_FLOAT_EQ(FaderValue(gain, 0), 0.1f);
    // A control id does refresh.
    page.send(WM_COMMAND, MAKEWPARAM(kIdcInvertL, 0), 0);
    EXPECT_FALSE(ButtonState(fit));
    page.send(WM_COMMAND, MAKEWPARAM(kIdcLeft, 0), 0);
    EXPECT_FLOAT_EQ(FaderValue(gain, 0), 0.5f);
}

TEST_F(PageTest, BothPagesClosedRemoveTheKeyboardHook) {
    ShowMeterSetting meter(1);
    ZephCtrlSeams* seams = ctrltest::Seams();
    ASSERT_TRUE(seams && seams->state);
    // The count may already be non-zero from other users, so the checks below are relative to it.
    const int usersBefore = seams->state->hookUsers;
    {
        OpenPage one(1, params.privateInterface());
        OpenPage two(2, params.privateInterface());
        EXPECT_EQ(seams->state->hookUsers, usersBefore + 2);
        EXPECT_TRUE(seams->state->keyboardHook);
        one.close();
        // After one page closes, the other page still keeps the hook installed.
        EXPECT_TRUE(seams->state->keyboardHook);
    }
    EXPECT_EQ(seams->state->hookUsers, usersBefore);
    // The hook can only be expected to be gone if no one used it before the test.
    if (usersBefore == 0) {
        EXPECT_EQ(seams->state->keyboardHook, nullptr);
    }
}

// Whichever page chose the slot, or when it came back with the filter's state, every page's bar
// shows it, and its A and B buttons act from any page.
TEST_F(PageTest, EveryPagesBarShowsTheCurrentSlot) {
    ShowMeterSetting meter(0);
    {
        OpenPage first(1, params.privateInterface());
        first.send(WM_COMMAND, Command(IDM_SELECT_B), 0);
        OpenPage second(2, params.privateInterface());
        // A page opened after B was chosen shows B in its bar from the start.
        EXPECT_EQ(second.object()->frame()->abSlot, 1) << "case page 2 opened after B on page 1";
        first.send(WM_COMMAND, Command(IDM_SELECT_A), 0);
        // The change reaches the other open page's bar once messages are pumped.
        Pump();
        EXPECT_EQ(second.object()->frame()->abSlot, 0) << "case page 2 open while page 1 selects A";
    }
    // Selects B through the parameters while no page is open.
    params.SelectProgramSlot(1);
    for (int pageNumber : {1, 2}) {
        OpenPage page(pageNumber, params.privateInterface());
        tagDlgInfo* info = page.object()->frame();
        EXPECT_EQ(info->abSlot, 1) << "case slot B before page " << pageNumber << " opened";
        // The bar's A: its buttons run leftwards from 130 pixels before the right edge (help, open
        // and save, then B, copy and A), 24 pixels each on the bar's 22 pixels.
        const POINT a{info->clientRect.right - 130 - 24 - 2 * 24 - 3 * 24 + 12, info->clientRect.bottom - 11};
        page.send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(a.x, a.y));
        // Down and up at the same point make one click on the bar.
        page.send(WM_LBUTTONUP, 0, MAKELPARAM(a.x, a.y));
        Pump();
        EXPECT_EQ(params.CurrentSlotIndex(), 0) << "case the bar's A on page " << pageNumber;
        EXPECT_EQ(info->abSlot, 0) << "case the bar's A on page " << pageNumber;
        // Puts B back so the next page opens with B selected, as the check above expects.
        params.SelectProgramSlot(1);
    }
}

TEST_F(PageTest, BasePageProtocol) {
    ShowMeterSetting meter(1);
    // The page has its site but no object, and it is not active, so each step of the protocol can
    // be tried by hand.
    OpenPage page(1, nullptr, false);
    IPropertyPage* pp = page.page();
    ASSERT_TRUE(pp);
    // The OpenPage constructor has already set the site, so setting it again is rejected.
    EXPECT_EQ(pp->SetPageSite(&page.site), E_UNEXPECTED) << "a second site";
    EXPECT_EQ(pp->Show(SW_SHOW), E_UNEXPECTED) << "no dialog yet";
    EXPECT_EQ(pp->Deactivate(), E_UNEXPECTED);
    // Null parent and rectangle pointers are rejected before any other check.
    EXPECT_EQ(pp->Activate(nullptr, nullptr, FALSE), E_POINTER);
    EXPECT_EQ(pp->IsPageDirty(), S_FALSE);
    EXPECT_EQ(pp->Apply(), E_UNEXPECTED) << "no object";
    IUnknown* none = nullptr;
    EXPECT_EQ(pp->SetObjects(1, &none), E_POINTER);
    IUnknown* wrong = &page.site;
    // The site object does not provide the plug-in's interface, so it cannot serve as the page's
    // object.
    EXPECT_EQ(pp->SetObjects(1, &wrong), E_NOINTERFACE) << "an object without the plug-in's interface";
    IUnknown* object = params.privateInterface();
    EXPECT_EQ(pp->SetObjects(1, &object), S_OK);
    EXPECT_EQ(pp->Apply(), S_OK);
    // Activation succeeds only now that an object is set.
    ASSERT_EQ(page.activate(), S_OK);
    EXPECT_EQ(page.activate(), E_UNEXPECTED) << "already active";
    EXPECT_EQ(pp->Show(SW_MAXIMIZE), E_INVALIDARG);
    RECT moved{5, 6, 505, 206};
    EXPECT_EQ(pp->Move(&moved), S_OK);
    // Move places the page window at the rectangle's left, 5, in its parent's coordinates.
    EXPECT_EQ(ChildRect(page.window()).left, 5);
    EXPECT_EQ(pp->Deactivate(), S_OK);
    // Deactivating destroys the page window, leaving the hidden parent with no child.
    EXPECT_EQ(page.window(), nullptr);
    EXPECT_EQ(pp->Help(nullptr), E_NOTIMPL);
}

TEST_F(PageTest, PageCycleLeavesNoGdiObjectsOrWindows) {
    ShowMeterSetting meter(1);
    // One cycle opens a page, runs its timer and posted work, and drives slot and meter commands,
    // then closes the page.
    auto cycle = [&](int pageNumber) {
        OpenPage page(pageNumber, params.privateInterface());
        Pump(30); // meter timer and posted refreshes
        // Outside changes and commands while it is open.
        params.NotifyEditors(0);
        page.send(WM_COMMAND, Command(IDM_SELECT_B), 0);
        page.send(WM_COMMAND, Command(IDM_SELECT_A), 0);
        page.notify(IDC_METER_SOURCE, BTN_CLICKED, 0);
        Pump(30);
    };
    // Both pages run once before the baseline is taken, so anything created on first use and kept
    // for later stays out of the comparison.
    cycle(1);
    cycle(2);
    const long before = CountGdiObjects();
    // CountGdiObjects returns a negative value when its probe brush was not detected.
    if (before < 0) GTEST_SKIP() << "GDI objects cannot be counted on this system";
    for (int i = 0; i < 3; ++i) {
        cycle(1);
        cycle(2);
    }
    EXPECT_EQ(CountGdiObjects(), before) << "three cycles of both pages";
}
