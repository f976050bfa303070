// Meters, LED, label and plate: bar heights and readouts against their pictures, setters that
// act only on a change, the plate's spin arrows with auto-repeat and its in-place edit.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "control_test_parent.h"

using namespace ctrltest;

namespace {

// Rows of the meter bar from its top: -3 trunc(40 log10 v), between 0 and 210.
int meterBar(double v) {
    // A value not above 0, NaN included because the comparison is false, is taken as -70 and
    // becomes 210 rows. For 0.3, 40 log10 0.3 is -20.9, truncated to -20, which gives 60 rows.
    double d = v > 0 ? 40 * std::log10(v) : -70;
    // Clamping to -70..0 keeps the result between 0 and 210, so values above full scale give 0.
    d = d < -70 ? -70 : d > 0 ? 0 : d;
    return -3 * static_cast<int>(d);
}

} // namespace

TEST(Meter, BarsGrowDownFromTheTop) {
    TestParent parent;
    // The meter is 40 by 231, and its strip is 15 wide and 210 rows tall starting at (4, 4).
    HWND meter = parent.Create(ZEPHCTRL_METER, L"", 0, 0, 40, 231);
    struct Case {
        const char* name;
        float value;
        int bar;
    } cases[] = {{"full scale", 1.0f, 0},
                 {"-40", 0.1f, 120},
                 {"-20", 0.3f, meterBar(0.3)},
                 {"zero", 0.0f, 210},
                 {"not a number", std::numeric_limits<float>::quiet_NaN(), 210}};
    for (const Case& c : cases) {
        // A wParam of 0 sets the value with the redraw flag clear, and the float goes in lParam.
        SendMessageW(meter, MTM_SETVALUE, 0, Bits(c.value));
        Canvas canvas(40, 231);
        Render(meter, canvas);
        std::string where;
        // The first c.bar rows of the strip must match picture 196 from its top-left corner. With
        // c.bar 0 there is nothing to compare.
        if (c.bar > 0) {
            EXPECT_EQ(CountDifferences(canvas, 4, 4, LibraryPicture(196), 0, 0, 15, c.bar, &where), 0)
                << "case " << c.name << ": " << where;
        }
        // The remaining 210 - c.bar rows must match picture 195 read at the same canvas
        // coordinates. This check is skipped when c.bar takes all 210 rows.
        if (c.bar < 210) {
            EXPECT_EQ(CountDifferences(canvas, 4, 4 + c.bar, LibraryPicture(195), 4, 4 + c.bar, 15,
                                       210 - c.bar, &where),
                      0)
                << "case " << c.name << ": below the bar " << where;
        }
    }
    // The value reads back as NaN, even though it was drawn as 210 rows.
    EXPECT_TRUE(std::isnan(AsFloat(SendMessageW(meter, MTM_GETVALUE, 0, 0))))
        << "case the value is kept as given";
}

TEST(Meter, NewMetersShowNoBarUntilAValueChanges) {
    TestParent parent;
    for (const wchar_t* cls : {ZEPHCTRL_METER, ZEPHCTRL_REDUCMETER}) {
        HWND meter = parent.Create(cls, L"", 0, 0, 40, 231);
        const float initial = AsFloat(SendMessageW(meter, MTM_GETVALUE, 0, 0));
        // The plain meter starts at 0 and the reduction meter at 1.
        EXPECT_EQ(initial, lstrcmpW(cls, ZEPHCTRL_METER) == 0 ? 0.0f : 1.0f);
        UpdateWindow(meter);
        // MAKEWPARAM(0, 1) sets the redraw flag, but repeating the starting value is no change, so
        // nothing is invalidated.
        SendMessageW(meter, MTM_SETVALUE, MAKEWPARAM(0, 1), Bits(initial));
        EXPECT_FALSE(NeedsPaint(meter)) << "case the initial value again";
        Canvas canvas(40, 231);
        Render(meter, canvas);
        // Even the plain meter, whose value 0 gave 210 rows of picture 196 in the test above,
        // shows only picture 195 while it holds just its starting value.
        EXPECT_EQ(CountDifferences(canvas, 0, 0, LibraryPicture(195), 0, 0, 40, 231), 0) << "case no bar";
        SendMessageW(meter, MTM_SETVALUE, MAKEWPARAM(0, 1), Bits(0.5f));
        EXPECT_TRUE(NeedsPaint(meter));
    }
}

TEST(VuMeter, BarsReadoutAndOver) {
    TestParent parent;
    HWND vu = parent.Create(ZEPHCTRL_VUMETER, L"", 0, 0, 56, 207);
    // The VU meter is not a tab stop.
    EXPECT_EQ(GetWindowLongW(vu, GWL_STYLE) & WS_TABSTOP, 0);
    Canvas fresh(56, 207);
    Render(vu, fresh);
    // A new VU meter reads 9 9. Digit cells are 11 wide and 19 tall, tens come from picture 193
    // and units from picture 189, so digit 9 starts at x 99.
    EXPECT_EQ(CountDifferences(fresh, 5, 186, LibraryPicture(193), 9 * 11, 0, 11, 19), 0) << "case new: 9";
    EXPECT_EQ(CountDifferences(fresh, 16, 186, LibraryPicture(189), 9 * 11, 0, 11, 19), 0) << "case new: 9";

    SendMessageW(vu, VUM_SETLEVEL, 0, Bits(1.0f));
    SendMessageW(vu, VUM_SETLEVEL, 1, Bits(2.0f));
    SendMessageW(vu, VUM_SETLEVEL, 2, Bits(10.0f)); // no such channel
    SendMessageW(vu, VUM_SETPEAK, 0, Bits(0.5f));
    Canvas canvas(56, 207);
    Render(vu, canvas);
    std::string where;
    // Channel 0's bar sits at x 4 and channel 1's at x 36, both ending at row 184. A bar of n rows
    // shows picture 194 from its row 180 - n: row 30 for 150 rows and row 12 for 168.
    EXPECT_EQ(CountDifferences(canvas, 4, 184 - 150, LibraryPicture(194), 0, 30, 15, 150, &where), 0)
        << "case 0 dB: 150 rows " << where;
    EXPECT_EQ(CountDifferences(canvas, 36, 184 - 168, LibraryPicture(194), 0, 12, 15, 168, &where), 0)
        << "case +6 dB: 168 rows " << where;
    // The single row above channel 1's bar must match picture 190 read at the same place.
    EXPECT_EQ(CountDifferences(canvas, 36, 184 - 169, LibraryPicture(190), 36, 184 - 169, 15, 1), 0)
        << "case nothing above the bar";
    EXPECT_EQ(CountDifferences(canvas, 5, 186, LibraryPicture(193), 0, 0, 11, 19), 0) << "case tens 0";
    // A peak of 0.5 is -6 dB: tens 0, units 6.
    EXPECT_EQ(CountDifferences(canvas, 16, 186, LibraryPicture(189), 6 * 11, 0, 11, 19), 0) << "case units 6";
    EXPECT_EQ(AsFloat(SendMessageW(vu, VUM_GETLEVEL, 1, 0)), 2.0f);

    SendMessageW(vu, VUM_SETPEAK, 0, Bits(1.5f));
    Render(vu, canvas);
    // An over peak replaces the whole 56 by 23 readout strip at row 184 with picture 192.
    EXPECT_EQ(CountDifferences(canvas, 0, 184, LibraryPicture(192), 0, 0, 56, 23), 0) << "case over";
    SendMessageW(vu, VUM_SETPEAK, 0, Bits(std::numeric_limits<float>::quiet_NaN()));
    Render(vu, canvas);
    EXPECT_EQ(CountDifferences(canvas, 5, 186, LibraryPicture(193), 9 * 11, 0, 11, 19), 0)
        << "case peak not a number reads as the bottom";

    // UpdateWindow empties the update region first, so NeedsPaint sees only what the following
    // setter did.
    UpdateWindow(vu);
    SendMessageW(vu, VUM_SETLEVEL, MAKEWPARAM(0, 1), Bits(0.25f));
    EXPECT_TRUE(NeedsPaint(vu));
    UpdateWindow(vu);
    SendMessageW(vu, VUM_SETLEVEL, MAKEWPARAM(0, 1), Bits(0.25f));
    EXPECT_FALSE(NeedsPaint(vu)) << "case the same level twice repaints once";
}

TEST(Led, StatesColoursAndPicture) {
    TestParent parent;
    HWND led = parent.Create(ZEPHCTRL_LED, L"", 8, 8, 60, 16);
    HWND label = parent.Create(ZEPHCTRL_LABEL, L"", 8, 8, 60, 16);
    SendMessageW(led, LDM_SETSTATE, 0, 5);
    EXPECT_EQ(SendMessageW(led, LDM_GETSTATE, 0, 0), 1) << "case state 5 is on";
    SendMessageW(led, LDM_SETCOLOR, 0, 2);
    SendMessageW(led, LDM_SETCOLOR, 0, 3);
    SendMessageW(led, LDM_SETCOLOR, 0, -1);
    EXPECT_EQ(SendMessageW(led, LDM_GETCOLOR, 0, 0), 2) << "case colours 3 and -1 refused";

    // The lamp: the strip's mask ANDed, then the red "on" cell ORed, over the panel background
    // (which an empty label at the same place paints alike).
    Canvas expected(60, 16), painted(60, 16);
    Render(label, expected);
    HDC strip = CreateCompatibleDC(expected.dc());
    HGDIOBJ old = SelectObject(strip, LibraryPicture(197));
    // The mask at strip x 0 is ANDed first. Then the cell at 2 * 30 + 15 + 15 = 90 (colour 2, on,
    // as ledCell gives) is ORed. Both are 15 by 15 at x 4.
    BitBlt(expected.dc(), 4, 0, 15, 15, strip, 0, 0, SRCAND);
    BitBlt(expected.dc(), 4, 0, 15, 15, strip, 2 * 30 + 15 + 15, 0, SRCPAINT);
    // The strip DC's old bitmap is selected back before DeleteDC.
    SelectObject(strip, old);
    DeleteDC(strip);
    Render(led, painted);
    int differences = 0;
    // Every pixel of the 60 by 16 control is compared, not only the lamp.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 60; ++x)
            differences += painted.At(x, y) != expected.At(x, y);
    EXPECT_EQ(differences, 0);

    // Both controls take the click without taking the focus.
    Click(label, 5, 5);
    Click(led, 5, 5);
    EXPECT_NE(GetFocus(), label) << "case a click does not focus a label";
    EXPECT_NE(GetFocus(), led);
    EXPECT_EQ(GetWindowLongW(label, GWL_STYLE) & WS_TABSTOP, 0);
}

TEST(Plate, ArrowsStepOnceOnAClickAndOncePerTickWhenHeld) {
    TestParent parent;
    // 80 x 40 with a caption: face from 16, spin column of d = 11 from x 68 to 79.
    HWND plate = parent.Create(ZEPHCTRL_PLATE, L"Taps", 10, 10, 80, 40);
    // With the zones of plateGeometry for 80 by 40 with a caption, the upper arrow is rows 16 to
    // 26 and the lower arrow rows 27 to 37, both at x 68 to 78.
    Click(plate, 72, 18);
    ASSERT_EQ(parent.Of(PLN_STEP).size(), 1u) << "case short click on the upper arrow";
    EXPECT_EQ(parent.Of(PLN_STEP)[0].wParam, 1u);
    EXPECT_EQ(parent.Of(PLN_STEP)[0].lParam, reinterpret_cast<LPARAM>(plate));

    parent.Clear();
    // Timer id 1 is sent by hand, so exactly three ticks run. The lower arrow's steps carry wParam
    // 0.
    Mouse(plate, WM_LBUTTONDOWN, 72, 34, MK_LBUTTON);
    for (int i = 0; i < 3; ++i)
        SendMessageW(plate, WM_TIMER, 1, 0);
    Mouse(plate, WM_LBUTTONUP, 72, 34);
    ASSERT_EQ(parent.Of(PLN_STEP).size(), 3u) << "case held for three ticks, nothing at release";
    for (const Notice& n : parent.Of(PLN_STEP))
        EXPECT_EQ(n.wParam, 0u);

    parent.Clear();
    Mouse(plate, WM_LBUTTONDOWN, 72, 34, MK_LBUTTON);
    // Moving off the arrow while held pauses the repeat rather than ending it, and moving back
    // resumes it.
    Mouse(plate, WM_MOUSEMOVE, 20, 30, MK_LBUTTON);
    SendMessageW(plate, WM_TIMER, 1, 0);
    EXPECT_TRUE(parent.notices.empty()) << "case ticks off the arrow send nothing";
    Mouse(plate, WM_MOUSEMOVE, 72, 34, MK_LBUTTON);
    SendMessageW(plate, WM_TIMER, 1, 0);
    EXPECT_EQ(parent.Of(PLN_STEP).size(), 1u) << "case back on the arrow";
    Mouse(plate, WM_LBUTTONUP, 72, 34);

    // The real timer repeats every 100 ms while held (with the pointer really over the arrow:
    // the system may send the captured plate moves from the real pointer position).
    parent.Clear();
    POINT over{72, 18};
    ClientToScreen(plate, &over);
    SetCursorPos(over.x, over.y);
    Mouse(plate, WM_LBUTTONDOWN, 72, 18, MK_LBUTTON);
    // A press alone gives no step, so two steps need at least two real timer ticks within the 1000
    // ms that Pump allows.
    Pump(1000, [&] { return parent.Of(PLN_STEP).size() >= 2; });
    Mouse(plate, WM_LBUTTONUP, 72, 18);
    EXPECT_GE(parent.Of(PLN_STEP).size(), 2u) << "case auto-repeat";

    parent.Clear();
    EnableWindow(plate, FALSE);
    Click(plate, 72, 18);
    EXPECT_TRUE(parent.notices.empty()) << "case disabled";
}

TEST(Plate, EditOpensBesideTheUnitAndSendsTheTypedText) {
    TestParent parent;
    HWND plate = parent.Create(ZEPHCTRL_PLATE, L"Freq", 10, 10, 80, 40);
    // The edit shows only the bare text, and the suffix Hz stays to its right.
    SendMessageW(plate, PLM_SETFORMAT, 0, reinterpret_cast<LPARAM>(L"%s Hz"));
    SendMessageW(plate, PLM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"440"));
    // (20, 30) lies in the value box, below the caption rows.
    Click(plate, 20, 30);
    HWND edit = FindWindowExW(plate, nullptr, ZEPHCTRL_PLATEEDIT, nullptr);
    ASSERT_NE(edit, nullptr) << "case a click on the box opens the edit";
    wchar_t text[32];
    GetWindowTextW(edit, text, 32);
    EXPECT_STREQ(text, L"440");
    const RECT r = RectIn(edit, plate);
    // The suffix width is measured in the edit's own font. The edit ends that far left of the spin
    // column and its one-pixel gap: 80 - 13 - 1 - width.
    const int unitWidth = TextWidth(edit, L"Hz");
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.right, 80 - (40 - 16 + 2) / 2 - 1 - unitWidth);
    EXPECT_EQ(r.top, 17);
    EXPECT_EQ(r.bottom, 37);

    // A press while editing takes the focus, which closes the edit, and steps nothing.
    Click(plate, 72, 18);
    // Pump lets the focus change and the edit's closing run before the checks.
    Pump(50);
    EXPECT_TRUE(parent.notices.empty()) << "case press while editing";
    EXPECT_FALSE(IsWindow(edit));
    Key(plate, VK_SPACE);
    edit = FindWindowExW(plate, nullptr, ZEPHCTRL_PLATEEDIT, nullptr);
    ASSERT_NE(edit, nullptr) << "case Space opens the edit";
    // The comma is turned into a point before PLN_TEXT goes out, as cleanTypedText does.
    SetWindowTextW(edit, L"2,5");
    Key(edit, VK_RETURN);
    // Wait up to 300 ms for the notice, then 30 ms more so that a second notice would be counted.
    Pump(300, [&] { return !parent.Of(PLN_TEXT).empty(); });
    Pump(30);
    ASSERT_EQ(parent.Of(PLN_TEXT).size(), 1u);
    EXPECT_EQ(parent.Of(PLN_TEXT)[0].text, L"2.5");

    parent.Clear();
    Key(plate, VK_SPACE);
    edit = FindWindowExW(plate, nullptr, ZEPHCTRL_PLATEEDIT, nullptr);
    ASSERT_NE(edit, nullptr);
    // Escape closes the edit without sending any text.
    Key(edit, VK_ESCAPE);
    Pump(100);
    EXPECT_TRUE(parent.notices.empty()) << "case Escape";
    EXPECT_EQ(FindWindowExW(plate, nullptr, ZEPHCTRL_PLATEEDIT, nullptr), nullptr);
}

// A value typed into a plate's box stays on one line and in view, whatever its unit leaves.
TEST(Plate, TypedValueStaysOnOneLineInView) {
    struct Case {
        const char* name;
        const wchar_t* format;
        const wchar_t* typed;
    } cases[] = {
        {"percent", L"%s %%", L"44.0"},
        {"milliseconds", L"%s ms", L"500.0"},
        {"decibels", L"%s dB", L"-12.5"},
    };
    for (const Case& c : cases) {
        // A fresh parent per case keeps windows and notices from carrying over. The 57 by 25 plate
        // has no caption.
        TestParent parent;
        HWND plate = parent.Create(ZEPHCTRL_PLATE, L"", 10, 10, 57, 25);
        SendMessageW(plate, PLM_SETFORMAT, 0, reinterpret_cast<LPARAM>(c.format));
        SendMessageW(plate, PLM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"0"));
        // Space opens the edit on a focused plate, as in the test above.
        Key(plate, VK_SPACE);
        HWND edit = FindWindowExW(plate, nullptr, ZEPHCTRL_PLATEEDIT, nullptr);
        ExpectTypedAndEntered(parent, edit, PLN_TEXT, c.typed, c.name);
    }
}

// Plate, LED and plot setters: without the redraw flag nothing is repainted; with it a change is;
// the same value again after a paint repaints nothing.
TEST(Setters, RedrawOnlyWithTheFlagAndOnAChange) {
    TestParent parent;
    HWND plate = parent.Create(ZEPHCTRL_PLATE, L"", 0, 0, 80, 20);
    HWND led = parent.Create(ZEPHCTRL_LED, L"", 0, 30, 60, 16);
    HWND plot = parent.Create(ZEPHCTRL_PLOT, L"", 0, 50, 300, 200);
    // One top marker gives PTM_SETMARKERPOS at index 0 a marker to act on.
    SendMessageW(plot, PTM_SETMARKERCOUNT, 0, 1);
    SendMessageW(plot, PTM_SETMARKERKIND, 0, PMK_TOP);
    UpdateWindow(plot);
    struct Case {
        const char* name;
        HWND control;
        UINT message;
        WPARAM index;
        LPARAM first, second;
    } cases[] = {
        {"plate text", plate, PLM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"12.5"),
         reinterpret_cast<LPARAM>(L"13")},
        {"plate format", plate, PLM_SETFORMAT, 0, reinterpret_cast<LPARAM>(L"%s ms"),
         reinterpret_cast<LPARAM>(L"%s Hz")},
        {"led state", led, LDM_SETSTATE, 0, 1, 0},
        {"led colour", led, LDM_SETCOLOR, 0, 1, 2},
        {"plot marker position", plot, PTM_SETMARKERPOS, 0, Bits(0.25f), Bits(0.75f)},
        {"plot curve mode", plot, PTM_SETCURVEMODE, 0, 1, 2},
    };
    for (const Case& c : cases) {
        // Clearing pending paint first makes each NeedsPaint reflect only the setter just sent.
        UpdateWindow(c.control);
        // wParam holds the index alone, so the redraw flag in its high word is clear.
        SendMessageW(c.control, c.message, c.index, c.first);
        EXPECT_FALSE(NeedsPaint(c.control)) << "case " << c.name << ": no flag";
        // The second value differs from the first, so with the flag set this is a change.
        SendMessageW(c.control, c.message, MAKEWPARAM(c.index, 1), c.second);
        EXPECT_TRUE(NeedsPaint(c.control)) << "case " << c.name << ": flag and a change";
        UpdateWindow(c.control);
        SendMessageW(c.control, c.message, MAKEWPARAM(c.index, 1), c.second);
        EXPECT_FALSE(NeedsPaint(c.control)) << "case " << c.name << ": same value again";
    }
}
