// Button and button row: clicks and keys become notifications, the shown state changes only when
// the parent sets it, and presses outside the faces select nothing.
#include <gtest/gtest.h>

#include "control_test_parent.h"

using namespace ctrltest;

// The single BTN_CLICKED carries the button's own handle in lParam. The state stays 0 because only
// a BTM_SETSTATE from the parent changes it.
TEST(Button, ClickNotifiesOnceAndKeepsItsState) {
    TestParent parent;
    HWND button = parent.Create(ZEPHCTRL_BUTTON, L"", 10, 10, 60, 24);
    // The wParam of BTM_SETTEXT picks the text slot: 0 for the off text and 1 for the on text.
    SendMessageW(button, BTM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Off"));
    SendMessageW(button, BTM_SETTEXT, 1, reinterpret_cast<LPARAM>(L"On"));

    Click(button, 30, 12);
    ASSERT_EQ(parent.Of(BTN_CLICKED).size(), 1u) << "case click";
    EXPECT_EQ(parent.Of(BTN_CLICKED)[0].lParam, reinterpret_cast<LPARAM>(button));
    EXPECT_EQ(SendMessageW(button, BTM_GETSTATE, 0, 0), 0) << "case parent ignored the click";

    // Press, drag out, back in, release: one click.
    parent.Clear();
    // The press at (5, 5) is inside the 60 x 24 face. The move to x = 100 leaves it, and the next
    // move comes back before the release.
    Mouse(button, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
    Mouse(button, WM_MOUSEMOVE, 100, 5, MK_LBUTTON);
    Mouse(button, WM_MOUSEMOVE, 6, 6, MK_LBUTTON);
    Mouse(button, WM_LBUTTONUP, 6, 6);
    EXPECT_EQ(parent.Of(BTN_CLICKED).size(), 1u) << "case out and back in";

    parent.Clear();
    // Releasing at x = 100, past the 60-pixel width, cancels the press.
    Mouse(button, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
    Mouse(button, WM_LBUTTONUP, 100, 5);
    EXPECT_TRUE(parent.Of(BTN_CLICKED).empty()) << "case released outside";

    parent.Clear();
    // Space is handled as a click. Enter is not consumed and reaches the parent as WM_KEYDOWN,
    // which TestParent logs.
    Key(button, VK_SPACE);
    Key(button, VK_RETURN);
    EXPECT_EQ(parent.Of(BTN_CLICKED).size(), 1u) << "case Space";
    ASSERT_EQ(parent.Of(WM_KEYDOWN).size(), 1u) << "case Enter goes on to the parent";
    EXPECT_EQ(parent.Of(WM_KEYDOWN)[0].wParam, static_cast<WPARAM>(VK_RETURN));
}

// With the caption "Mode" on a 40-pixel-high button, y = 10 lands on the caption and only takes
// the focus, while y = 20 lands on the face.
TEST(Button, CaptionAreaAndStatesAndTexts) {
    TestParent parent;
    HWND button = parent.Create(ZEPHCTRL_BUTTON, L"Mode", 10, 10, 60, 40);
    Click(button, 30, 10);
    EXPECT_TRUE(parent.Of(BTN_CLICKED).empty()) << "case click on the caption";
    EXPECT_EQ(GetFocus(), button) << "case the caption click takes the focus";
    Click(button, 30, 20);
    EXPECT_EQ(parent.Of(BTN_CLICKED).size(), 1u);

    SendMessageW(button, BTM_SETSTATE, 0, 7);
    // A state of 7 is stored and read back as 1.
    EXPECT_EQ(SendMessageW(button, BTM_GETSTATE, 0, 0), 1) << "case state 7 reads as 1";

    SendMessageW(button, BTM_SETTEXT, 1, reinterpret_cast<LPARAM>(L"Stereo"));
    wchar_t buffer[4] = {L'x', L'x', L'x', L'x'};
    // The low word is the text slot and the high word is the buffer size. "Stereo" has length 6,
    // which is returned, but only "Ste" is copied and the fourth x is left as it was.
    EXPECT_EQ(SendMessageW(button, BTM_GETTEXT, MAKEWPARAM(1, 3), reinterpret_cast<LPARAM>(buffer)), 6);
    EXPECT_EQ(std::wstring(buffer, 4), L"Stex") << "case short buffer: no terminator";
    EXPECT_EQ(SendMessageW(button, BTM_GETTEXTLENGTH, 2, 0), 0) << "case index 2";
    // A slot beyond the button's texts returns 0.
    EXPECT_EQ(SendMessageW(button, BTM_GETTEXT, MAKEWPARAM(5, 4), reinterpret_cast<LPARAM>(buffer)), 0);
}

TEST(Button, SettersRepaintOnlyWithTheFlagAndOnAChange) {
    TestParent parent;
    HWND button = parent.Create(ZEPHCTRL_BUTTON, L"", 10, 10, 60, 24);
    Validate(button);
    SendMessageW(button, BTM_SETSTATE, 0, 1);
    EXPECT_FALSE(NeedsPaint(button)) << "case no flag";
    // A high word of 1 requests a repaint. That repaint also covers the state change above, which
    // was made without the flag.
    SendMessageW(button, BTM_SETTEXT, MAKEWPARAM(0, 1), reinterpret_cast<LPARAM>(L"A"));
    EXPECT_TRUE(NeedsPaint(button)) << "case flag shows both changes";
    UpdateWindow(button);
    // Setting an unchanged text with the flag does not invalidate the button.
    SendMessageW(button, BTM_SETTEXT, MAKEWPARAM(0, 1), reinterpret_cast<LPARAM>(L"A"));
    EXPECT_FALSE(NeedsPaint(button)) << "case same text again";
}

TEST(ButtonRow, RowsSelectOnlyWhenPressedAndReleasedOnTheSameRow) {
    TestParent parent;
    // The height is a 16-pixel caption, four 24-pixel rows and 30 spare pixels. Row 0 spans y =
    // 16..39, row 2 spans 64..87 and row 3 spans 88..111.
    HWND row = parent.Create(ZEPHCTRL_BUTTONROW, L"Type", 10, 10, 80, 16 + 24 * 4 + 30);
    SendMessageW(row, BRM_SETCOUNT, 0, 4);
    SendMessageW(row, BRM_SETSELECTION, 0, 1);
    struct Case {
        const char* name;
        int downY, upY;
        int expected; // -1: nothing
    } cases[] = {
        {"row 0", 16, 39, 0},
        {"row 3", 16 + 72, 16 + 95, 3},
        {"row 2 released on row 3", 16 + 50, 16 + 75, -1},
        {"caption", 8, 8, -1},
        {"empty area below the last row", 16 + 96 + 4, 16 + 96 + 4, -1},
    };
    for (const Case& c : cases) {
        parent.Clear();
        Mouse(row, WM_LBUTTONDOWN, 40, c.downY, MK_LBUTTON);
        Mouse(row, WM_LBUTTONUP, 40, c.upY);
        const auto sel = parent.Of(BRN_SELECT);
        if (c.expected < 0) {
            EXPECT_TRUE(sel.empty()) << "case " << c.name;
        } else {
            ASSERT_EQ(sel.size(), 1u) << "case " << c.name;
            EXPECT_EQ(sel[0].wParam, static_cast<WPARAM>(c.expected)) << "case " << c.name;
            EXPECT_EQ(sel[0].lParam, reinterpret_cast<LPARAM>(row)) << "case " << c.name;
        }
        // BRN_SELECT is only a request. The selection stays 1 because the parent never sets it.
        EXPECT_EQ(SendMessageW(row, BRM_GETSELECTION, 0, 0), 1) << "case " << c.name << ": selection kept";
    }
}

TEST(ButtonRow, KeysCountsAndTexts) {
    TestParent parent;
    HWND row = parent.Create(ZEPHCTRL_BUTTONROW, L"", 10, 10, 80, 100);
    // DLGC_WANTARROWS lets the arrow keys reach the row when it sits in a dialog.
    EXPECT_EQ(SendMessageW(row, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
    SendMessageW(row, BRM_SETCOUNT, 0, 3);
    SendMessageW(row, BRM_SETSELECTION, 0, 2);
    // Row 2 is the last of three rows, so Down has nowhere to go. Up asks for row 1, as a
    // BRN_SELECT with wParam 1.
    Key(row, VK_DOWN);
    EXPECT_TRUE(parent.notices.empty()) << "case Down on the last row is consumed and sends nothing";
    Key(row, VK_UP);
    ASSERT_EQ(parent.Of(BRN_SELECT).size(), 1u);
    EXPECT_EQ(parent.Of(BRN_SELECT)[0].wParam, 1u);

    SendMessageW(row, BRM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Sine"));
    SendMessageW(row, BRM_SETCOUNT, 0, 3);
    EXPECT_EQ(SendMessageW(row, BRM_GETTEXTLENGTH, 0, 0), 0) << "case same count clears the texts";
    EXPECT_EQ(SendMessageW(row, BRM_GETSELECTION, 0, 0), 2) << "case the count keeps the selection";
    // The count is clamped to 0..256, so -5 becomes 0 and 1 << 30 becomes 256.
    SendMessageW(row, BRM_SETCOUNT, 0, static_cast<LPARAM>(-5));
    EXPECT_EQ(SendMessageW(row, BRM_GETCOUNT, 0, 0), 0) << "case negative count";
    SendMessageW(row, BRM_SETCOUNT, 0, 1 << 30);
    EXPECT_EQ(SendMessageW(row, BRM_GETCOUNT, 0, 0), 256) << "case huge count";
    // Row 300 lies beyond the 256-row cap, so the text is dropped.
    SendMessageW(row, BRM_SETTEXT, 300, reinterpret_cast<LPARAM>(L"x"));
    EXPECT_EQ(SendMessageW(row, BRM_GETTEXTLENGTH, 300, 0), 0) << "case row out of range";
    Canvas canvas(80, 100);
    Render(row, canvas); // a huge count paints only what fits
}

TEST(ButtonRow, ParentMayDestroyTheRowInItsHandler) {
    TestParent parent;
    HWND row = parent.Create(ZEPHCTRL_BUTTONROW, L"", 10, 10, 80, 100);
    SendMessageW(row, BRM_SETCOUNT, 0, 3);
    parent.onNotice = [&](const Notice& n) {
        if (n.message == BRN_SELECT) DestroyWindow(row);
    };
    // The BRN_SELECT handler destroys the row while the row is still handling the click. The test
    // expects exactly one notice and a window that is gone.
    Click(row, 20, 30);
    EXPECT_FALSE(IsWindow(row));
    EXPECT_EQ(parent.Of(BRN_SELECT).size(), 1u);
}
