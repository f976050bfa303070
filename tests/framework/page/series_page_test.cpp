// The framework page as the second series uses it (interface layout C, "AdditionalLabels"): the
// windows over both registry switches, the value labels, the meter row beside them, the reduced
// command set, help and the page cycle.
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "effect_page.h"
#include "help/help.h"
#include "message_box.h"
#include "page_test_support.h"
#include "series_page.h"
#include "zeph_ctrl_seams.h"

using namespace pagetest;

namespace {

std::vector<std::wstring>& g_boxes = RecordedBoxTexts();
std::vector<HelpRecord>& g_help = RecordedHelp();

class SeriesPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UseSeriesPlugin(); }
    RecordedMessageBoxes boxes;
    RecordedHelpRequests help;
    RecordingSeriesEffect params;
};

// Collects the children in z-order, which follows creation order; the layout test depends on that
// order.
std::vector<HWND> Children(HWND window) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

// One child window as the layout and the label rules make it.
struct ExpectedChild {
    std::wstring windowClass;
    int id;
    RECT rect;
    bool visible;
    std::wstring text;
};

// Height in pixels of a caption label and of a value label.
constexpr int kLabel = 15;

// Predicts the children a page creates from its layout. Take meter off and labels on. The level
// fader (39,28,96,253, no caption) gets no caption label, shrinks to 39,43,96,238 and gets a value
// label with id 2000 at 39,238,96,253. The Shape row (175,92,232,200) gets "Shape:" at
// 175,92,232,107, the row at 175,107,232,199 (92+15+108-16), and the value label 2003 below it.
std::vector<ExpectedChild> ExpectedChildren(const EditorLayout& layout, bool meter, bool labels) {
    std::vector<ExpectedChild> out;
    // With the meter column on, every layout control moves right by the column's width.
    const int shift = meter ? kMeterColumnWidth : 0;
    for (int i = 0; i < layout.rowCount; ++i) {
        const ControlLayout& r = layout.rows[i];
        const RECT rect{r.left + shift, r.top, r.right + shift, r.bottom};
        const std::wstring caption = r.caption;
        // A STATIC row keeps its place and is expected visible only when labels are on.
        if (wcscmp(r.windowClass, L"STATIC") == 0) {
            out.push_back({L"STATIC", r.id, rect, labels, caption});
        } else if (!labels) {
            out.push_back({r.windowClass, r.id, rect, true, caption});
        } else {
            if (!caption.empty())
                out.push_back({L"STATIC",
                               -1,
                               {rect.left, rect.top, rect.right, rect.top + kLabel},
                               true,
                               caption + L":"});
            // A button row keeps the height of its rows: all of its rectangle but its 16-pixel
            // caption, which the caption label carries; any other control leaves 15 pixels at
            // each end to the labels.
            const bool buttonRow = wcscmp(r.windowClass, ZEPHCTRL_BUTTONROW) == 0;
            // Example for a 108-pixel captioned row with top 92: 92+15+108-16 = 199, so it keeps
            // 92 pixels of row height.
            const int bottom = buttonRow
                                   ? rect.top + kLabel + (rect.bottom - rect.top) - (caption.empty() ? 0 : 16)
                                   : rect.bottom - kLabel;
            out.push_back(
                {r.windowClass, r.id, {rect.left, rect.top + kLabel, rect.right, bottom}, true, L""});
            // Before the first refresh the value label holds the caption.
            out.push_back(
                {L"STATIC", r.id + 1000, {rect.left, bottom, rect.right, bottom + kLabel}, true, caption});
        }
    }
    // The meter row, unshifted and never labelled.
    for (const ControlLayout& r : kMeterRows)
        if (meter) out.push_back({r.windowClass, r.id, {r.left, r.top, r.right, r.bottom}, true, r.caption});
    return out;
}

std::wstring LabelText(EffectPage* page, int controlId) {
    return WindowText(page->valueLabel(controlId));
}

} // namespace

// Eight cases: both pages under every mix of the ShowMeter and AdditionalLabels settings.
TEST_F(SeriesPageTest, WindowsFollowTheLayoutOverShowMeterAndAdditionalLabels) {
    for (int meter : {0, 1}) {
        for (int labels : {0, 1}) {
            ShowMeterSetting showMeter(meter);
            AdditionalLabelsSetting additional(labels);
            for (int pageNumber : {1, 2}) {
                const std::string name = "page " + std::to_string(pageNumber) + " meter " +
                                         std::to_string(meter) + " labels " + std::to_string(labels);
                // Without an object nothing refreshes: the windows as CreateControls leaves them.
                OpenPage page(pageNumber, nullptr);
                HWND window = page.window();
                ASSERT_TRUE(window) << "case " << name;
                // The label switch follows the setting here because the series plug-in uses layout
                // C.
                EXPECT_EQ(page.object()->additionalLabels(), labels == 1) << "case " << name;
                PROPPAGEINFO info{};
                ASSERT_EQ(page.page()->GetPageInfo(&info), S_OK) << "case " << name;
                // The page widens by the meter column, e.g. 300 plus its width when the meter is
                // on.
                EXPECT_EQ(info.size.cx, 300 + (meter ? kMeterColumnWidth : 0)) << "case " << name;
                // GetPageInfo allocates these strings with the task allocator, and the caller
                // frees them.
                CoTaskMemFree(info.pszTitle);
                CoTaskMemFree(info.pszHelpFile);

                const std::vector<ExpectedChild> expected = ExpectedChildren(
                    pageNumber == 1 ? kSeriesPage1Layout : kSeriesPage2Layout, meter, labels);
                const std::vector<HWND> children = Children(window);
                // The child count has to match first, since the loop below pairs children and
                // expectations by position.
                ASSERT_EQ(children.size(), expected.size()) << "case " << name;
                for (size_t i = 0; i < expected.size(); ++i) {
                    const ExpectedChild& e = expected[i];
                    const std::string row =
                        name + " child " + std::to_string(i) + " id " + std::to_string(e.id);
                    HWND child = children[i];
                    // Class names are compared without case because the system may report them in
                    // a different case.
                    EXPECT_EQ(_wcsicmp(ClassName(child).c_str(), e.windowClass.c_str()), 0) << "case " << row;
                    EXPECT_EQ(GetDlgCtrlID(child), e.id) << "case " << row;
                    const RECT rect = ChildRect(child);
                    EXPECT_EQ(rect.left, e.rect.left) << "case " << row;
                    EXPECT_EQ(rect.top, e.rect.top) << "case " << row;
                    EXPECT_EQ(rect.right, e.rect.right) << "case " << row;
                    EXPECT_EQ(rect.bottom, e.rect.bottom) << "case " << row;
                    EXPECT_EQ((GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE) != 0, e.visible)
                        << "case " << row;
                    EXPECT_EQ(WindowText(child), e.text) << "case " << row;
                }
                // The page's own handles: the meter row and the value labels, whatever GetDlgItem finds.
                EXPECT_EQ(page.object()->control(IDC_METER) != nullptr, meter == 1) << "case " << name;
                if (meter) {
                    EXPECT_EQ(
                        _wcsicmp(ClassName(page.object()->control(IDC_METER)).c_str(), ZEPHCTRL_VUMETER), 0)
                        << "case " << name;
                }
                const int firstControl = pageNumber == 1 ? kIdcSeriesLevel : kIdcSeriesBand;
                // Value labels are created only under AdditionalLabels.
                EXPECT_EQ(page.object()->valueLabel(firstControl) != nullptr, labels == 1) << "case " << name;
            }
        }
    }
}

// Covers how ShowMeter falls back to the descriptor's default, and when AdditionalLabels counts.
TEST_F(SeriesPageTest, ShowMeterDefaultComesFromTheDescriptor) {
    AdditionalLabelsSetting additional(0);
    const PluginDescriptor saved = g_testPlugin;
    struct Case {
        const char* name;
        bool showMeterDefault;
        bool writeText; // a REG_SZ "ShowMeter" instead of none
        bool shown;
    } cases[] = {
        {"missing, default 1", true, false, true},
        {"missing, default 0", false, false, false},
        {"REG_SZ reads as default 1", true, true, true},
        {"REG_SZ reads as default 0", false, true, false},
    };
    for (const Case& c : cases) {
        // In these cases -1 leaves ShowMeter without a stored value unless the case writes text
        // below.
        ShowMeterSetting showMeter(-1);
        if (c.writeText) {
            HKEY key = nullptr;
            ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\pernitode\\ZephTestEffect", 0, nullptr,
                                      0, KEY_SET_VALUE, nullptr, &key, nullptr),
                      ERROR_SUCCESS);
            // Four bytes: the digit and its terminator. A text value is not a number, so the
            // default still decides.
            RegSetValueExW(key, L"ShowMeter", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"0"),
                           2 * sizeof(wchar_t));
            RegCloseKey(key);
        }
        g_testPlugin.showMeterDefault = c.showMeterDefault;
        OpenPage page(1, nullptr);
        EXPECT_EQ(page.object()->showMeter(), c.shown) << "case " << c.name;
        EXPECT_EQ(page.object()->control(IDC_METER) != nullptr, c.shown) << "case " << c.name;
        page.close();
        // Restores the descriptor so that the next case starts from the series plug-in.
        g_testPlugin = saved;
    }
    // AdditionalLabels as text reads as off.
    {
        ShowMeterSetting showMeter(0);
        AdditionalLabelsSetting cleared(-1);
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\pernitode\\Globals", 0, nullptr, 0,
                                  KEY_SET_VALUE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // Text "1" would mean on if it were read as text; the page expects off.
        RegSetValueExW(key, L"AdditionalLabels", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"1"),
                       2 * sizeof(wchar_t));
        RegCloseKey(key);
        OpenPage page(1, nullptr);
        EXPECT_FALSE(page.object()->additionalLabels()) << "case REG_SZ AdditionalLabels";
    }
    // Outside layout C the switch is not read.
    {
        ShowMeterSetting showMeter(0);
        AdditionalLabelsSetting on(1);
        // Layout A turns AdditionalLabels off even when it is set to 1.
        g_testPlugin.layout = InterfaceLayout::A;
        OpenPage page(1, nullptr);
        EXPECT_FALSE(page.object()->additionalLabels()) << "case layout A";
        page.close();
        g_testPlugin = saved;
    }
}

TEST_F(SeriesPageTest, ValueLabelsShowWhatTheirControlsShow) {
    ShowMeterSetting showMeter(0);
    AdditionalLabelsSetting additional(1);
    SeriesView view = params.view();
    // Full level on channel 0 and half on channel 1, invert on, last shape, all set before the
    // page opens so the first refresh shows them.
    view.SetLevel(1.0f, 0);
    view.SetLevel(0.5f, 1);
    view.SetInvert(1);
    view.SetShape(2);
    OpenPage page(1, params.privateInterface());
    EffectPage* p = page.object();
    ASSERT_TRUE(page.window());

    // "%s %%" applied to the fader's value text "100.0".
    EXPECT_EQ(FaderText(p->control(kIdcSeriesLevel), 0), L"100.0");
    EXPECT_EQ(LabelText(p, kIdcSeriesLevel), L"100.0 %");
    EXPECT_EQ(LabelText(p, kIdcSeriesInvert), kSeriesInvertOn);
    EXPECT_EQ(LabelText(p, kIdcSeriesShape), kSeriesShapeRows[2]);
    // A 39-character unit format: the text as the fader bounds its own display, inside the label.
    const std::wstring longText = std::wstring(L"50.0") + (kSeriesLongFormat + 2);
    const std::wstring label = LabelText(p, kIdcSeriesAnalyse);
    // The label holds the first 23 characters of the formatted text and stays within 40
    // characters.
    EXPECT_EQ(label, longText.substr(0, 23));
    EXPECT_LE(label.size(), 40u);

    // A change through the control moves its label after it.
    page.notify(kIdcSeriesShape, BRN_SELECT, 0);
    EXPECT_EQ(LabelText(p, kIdcSeriesShape), kSeriesShapeRows[0]);
    // A click toggles invert from on to off.
    page.notify(kIdcSeriesInvert, BTN_CLICKED, 0);
    EXPECT_EQ(LabelText(p, kIdcSeriesInvert), kSeriesInvertOff);
    // The fader sends its value as float bits; 0.25 prints as "25.0" with the unit.
    page.notify(kIdcSeriesLevel, FDN_VALUE0, ZephFloatToBits(0.25f));
    EXPECT_EQ(LabelText(p, kIdcSeriesLevel), L"25.0 %");
}

TEST_F(SeriesPageTest, MeterRowBesideValueLabelsKeepsItsOwnWindows) {
    ShowMeterSetting showMeter(1);
    AdditionalLabelsSetting additional(1);
    params.view().SetLevel(1.0f, 0);
    OpenPage page(1, params.privateInterface());
    EffectPage* p = page.object();
    ASSERT_TRUE(page.window());

    HWND meter = p->control(IDC_METER);
    ASSERT_TRUE(meter);
    EXPECT_EQ(_wcsicmp(ClassName(meter).c_str(), ZEPHCTRL_VUMETER), 0);
    HWND label = p->valueLabel(kIdcSeriesLevel);
    ASSERT_TRUE(label);
    // Expected: the level's value label and the meter share a control id, but the page keeps a
    // separate handle for each.
    EXPECT_EQ(GetDlgCtrlID(label), IDC_METER) << "control 1000's value label has the meter's id";
    EXPECT_EQ(WindowText(label), L"100.0 %");

    // A loud block, then a quiet one: the timer shows the quiet level.
    const float loud[] = {0.8f, 0.8f};
    const float quiet[] = {0.125f, 0.25f};
    // Stereo blocks of one frame each; the meter holds the latest block, not the peak.
    params.MeterInputBlock(loud, 1, 2);
    params.MeterInputBlock(quiet, 1, 2);
    float left = 0, right = 0;
    params.face()->GetMeter(&left, 0);
    params.face()->GetMeter(&right, 1);
    EXPECT_EQ(left, 0.125f);
    EXPECT_EQ(right, 0.25f);
    // Gives the meter timer time to move the parameter object's levels into the meter window.
    Pump(100);
    EXPECT_EQ(ZephBitsToFloat(SendMessageW(meter, VUM_GETLEVEL, 0, 0)), left);
    EXPECT_EQ(ZephBitsToFloat(SendMessageW(meter, VUM_GETLEVEL, 1, 0)), right);
    EXPECT_EQ(WindowText(label), L"100.0 %") << "the timer leaves the label alone";

    // The meter buttons at their full size with their texts.
    for (int i = 1; i < 3; ++i) {
        const ControlLayout& row = kMeterRows[i];
        HWND button = p->control(row.id);
        ASSERT_TRUE(button) << "case button " << row.id;
        EXPECT_EQ(_wcsicmp(ClassName(button).c_str(), ZEPHCTRL_BUTTON), 0) << "case button " << row.id;
        const RECT rect = ChildRect(button);
        EXPECT_EQ(rect.top, row.top) << "case button " << row.id;
        EXPECT_EQ(rect.bottom, row.bottom) << "case button " << row.id;
        EXPECT_EQ(rect.right - rect.left, row.right - row.left) << "case button " << row.id;
    }
    EXPECT_EQ(ButtonText(p->control(IDC_METER_RESET), 0), L"R");
    EXPECT_EQ(ButtonText(p->control(IDC_METER_SOURCE), 1), L"I/O");

    // The source button reaches the parameter object.
    page.send(BTN_CLICKED, 0, reinterpret_cast<LPARAM>(p->control(IDC_METER_SOURCE)));
    // Starts at 9 so that reading 0 shows the click really wrote the source.
    BYTE source = 9;
    params.GetMeterSource(&source);
    EXPECT_EQ(source, 0);
}

// The settings dialog of the bar offers what the plug-in has: the meter row switch, no MIDI.
TEST_F(SeriesPageTest, SettingsRecordOffersTheMeterSwitchAndNoMidi) {
    for (int pageNumber : {1, 2}) {
        OpenPage page(pageNumber, params.privateInterface());
        ASSERT_NE(page.object()->frame(), nullptr);
        // The layout's frame also names MIDI; the page keeps only the meter option because the
        // plug-in has no MIDI.
        EXPECT_EQ(page.object()->frame()->options, DLGO_METER) << "case page " << pageNumber;
    }
}

TEST_F(SeriesPageTest, ReducedCommandSet) {
    ShowMeterSetting showMeter(1);
    AdditionalLabelsSetting additional(0);
    HelpFolder folder(L"C:\\help\\", L"Software\\pernitode\\AmbrotLine");
    OpenPage page(1, params.privateInterface());
    EffectPage* p = page.object();
    SeriesView view = params.view();
    // True while the 16-byte programs of slots A and B match.
    auto slotsEqual = [&] {
        uint8_t a[16], b[16];
        params.GetSlotProgram(0, a);
        params.GetSlotProgram(1, b);
        return memcmp(a, b, sizeof(a)) == 0;
    };

    struct Case {
        const char* name;
        WORD id;
        int slot;
    } selects[] = {{"select B", IDM_SELECT_B, 1}, {"select A", IDM_SELECT_A, 0}};
    for (const Case& c : selects) {
        page.send(WM_COMMAND, Command(c.id), 0);
        EXPECT_EQ(params.CurrentSlotIndex(), c.slot) << "case " << c.name;
        EXPECT_EQ(p->frame()->abSlot, c.slot) << "case " << c.name;
    }

    view.SetLevel(0.75f, 0);
    // Slot A now differs from B, so any copy between the slots would show.
    ASSERT_FALSE(slotsEqual());
    // With the reduced set these commands must not copy between slots, switch slots or open MIDI
    // ports.
    for (WORD id : {IDM_COPY_AB, IDM_SETTINGS_CHANGED, IDM_COPY, IDM_PASTE}) {
        page.send(WM_COMMAND, Command(id), 0);
        EXPECT_FALSE(slotsEqual()) << "case command " << id;
        EXPECT_EQ(params.CurrentSlotIndex(), 0) << "case command " << id;
        EXPECT_EQ(params.openMidiPortsCalls, 0) << "case command " << id;
    }

    page.send(WM_COMMAND, Command(IDM_UNDO), 0);
    page.send(WM_COMMAND, Command(IDM_REDO), 0);
    // Expected empty here: the boxes appear only once the queued messages are pumped.
    EXPECT_TRUE(g_boxes.empty())
        << "the commands only queue their message boxes (the keyboard hook may send them)";
    Pump();
    const std::vector<std::wstring> boxes = {L"Undo nicht implementiert !", L"Redo nicht implementiert !"};
    EXPECT_EQ(g_boxes, boxes);

    // Ctrl+I: the info dialog, never the settings dialog.
    static bool sawInfo, sawSettings;
    sawInfo = sawSettings = false;
    page.send(WM_COMMAND, Command(IDM_SETTINGS), 0);
    // Inside the modal loop the callback closes the info dialog with IDOK and reports whether a
    // settings window ever appeared.
    ctrltest::RunInModalLoop(
        [](void*) -> bool {
            if (ctrltest::FindThreadWindow(L"Settings")) sawSettings = true;
            HWND dialog = ctrltest::FindThreadWindow(L"Info");
            if (!dialog) return false;
            sawInfo = true;
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
            return true;
        },
        nullptr);
    Pump(300);
    EXPECT_TRUE(sawInfo);
    EXPECT_FALSE(sawSettings);

    // Refresh notifications: code 0 refreshes every control, code 1 is ignored.
    HWND level = p->control(kIdcSeriesLevel);
    const std::wstring shown = FaderText(level, 0);
    view.SetLevel(0.5f, 0);
    ASSERT_NE(shown, L"50.0");
    // The high word of wParam is the notification code; code 1 must leave the fader's old text.
    page.send(WM_COMMAND, MAKEWPARAM(ID_EDITOR_REFRESH, 1), 0);
    EXPECT_EQ(FaderText(level, 0), shown) << "case code 1";
    page.send(WM_COMMAND, MAKEWPARAM(ID_EDITOR_REFRESH, 0), 0);
    EXPECT_EQ(FaderText(level, 0), L"50.0") << "case code 0";
}

TEST_F(SeriesPageTest, HelpOpensTheSameContextOnBothPages) {
    ShowMeterSetting showMeter(0);
    HelpFolder folder(L"C:\\help\\", L"Software\\pernitode\\AmbrotLine");
    for (int pageNumber : {1, 2}) {
        g_help.clear();
        OpenPage page(pageNumber, params.privateInterface());
        page.send(WM_COMMAND, Command(IDM_HELP), 0);
        ASSERT_EQ(g_help.size(), 1u) << "case page " << pageNumber;
        EXPECT_EQ(g_help[0].command, static_cast<UINT>(HELP_CONTEXT)) << "case page " << pageNumber;
        // Both pages open the same HELP_CONTEXT, the descriptor's helpBase.
        EXPECT_EQ(g_help[0].data, static_cast<ULONG_PTR>(g_testPlugin.helpBase))
            << "case page " << pageNumber;
        // The path joins the help folder and the descriptor's help file.
        EXPECT_EQ(g_help[0].path, L"C:\\help\\AmbrotLine.HLP") << "case page " << pageNumber;
    }
}

TEST_F(SeriesPageTest, PageCycleLeavesNoHookWindowTimerOrGdiObject) {
    ShowMeterSetting showMeter(1);
    AdditionalLabelsSetting additional(1);
    ZephCtrlSeams* seams = ctrltest::Seams();
    ASSERT_TRUE(seams && seams->state);
    // Each open page adds one hook user, and closing it has to release that user again.
    const int usersBefore = seams->state->hookUsers;
    auto cycle = [&](int pageNumber) {
        OpenPage page(pageNumber, params.privateInterface());
        EXPECT_EQ(seams->state->hookUsers, usersBefore + 1) << "case page " << pageNumber;
        Pump(30);
        // Brings a refresh and an A/B round trip into each cycle, so their work is part of what
        // the cycle must clean up.
        params.NotifyEditors(0);
        page.send(WM_COMMAND, Command(IDM_SELECT_B), 0);
        page.send(WM_COMMAND, Command(IDM_SELECT_A), 0);
        Pump(30);
        HWND window = page.window();
        page.close();
        EXPECT_FALSE(IsWindow(window)) << "case page " << pageNumber;
        // A remaining meter timer on the closed window would let KillTimer succeed.
        EXPECT_FALSE(KillTimer(window, kMeterTimerId)) << "case page " << pageNumber;
    };
    cycle(1);
    cycle(2);
    EXPECT_EQ(seams->state->hookUsers, usersBefore);
    // The baseline is taken after one cycle of each page, so only growth from repeated cycles
    // shows.
    const long before = CountGdiObjects();
    if (before < 0) GTEST_SKIP() << "GDI objects cannot be counted on this system";
    for (int i = 0; i < 3; ++i) {
        cycle(1);
        cycle(2);
    }
    EXPECT_EQ(CountGdiObjects(), before) << "three cycles of both pages";
}
