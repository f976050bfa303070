// Fader: knob pictures where the value puts them, drags, clicks and keys proposing values the
// fader does not take itself, setters and their redraw flag, and the in-place edit.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "control_test_parent.h"

using namespace ctrltest;

namespace {

// Every fader in this file except the tiny one and the 57-pixel ones is created at this size.
constexpr int kWidth = 60, kHeight = 240;

// The layout of a fader without caption, from the fader's rules: track from 18, 46 pixels of
// furniture below (13 more with channel buttons).
struct Track {
    int top, length;
    // This maps a value to the pixel line of the knob. For example, with no channel buttons,
    // length = 240 - 18 - 46 = 176, and y(0.5) = 18 + 176 - 88 = 106. The int conversion
    // truncates, so y(0.6) = 194 - 105 = 89.
    int y(double v) const { return top + length - static_cast<int>(v * length); }
};
Track trackOf(bool twoChannels) {
    // With channel buttons the track length is 163.
    return Track{18, kHeight - 18 - 46 - (twoChannels ? 13 : 0)};
}

HWND makeFader(TestParent& parent, int mode = FDMODE_MONO, const wchar_t* caption = L"") {
    HWND f = parent.Create(ZEPHCTRL_FADER, caption, 20, 20, kWidth, kHeight);
    SendMessageW(f, FDM_SETMODE, mode, 0);
    return f;
}

// Floats cross the message boundary as raw bits: Bits packs them into wParam or lParam, and
// AsFloat unpacks them from the LRESULT.
float valueOf(HWND fader, int channel) {
    return AsFloat(SendMessageW(fader, FDM_GETVALUE, channel, 0));
}
void setValue(HWND fader, int channel, float v) {
    SendMessageW(fader, FDM_SETVALUE, channel, Bits(v));
}

// The in-place edit is a child of the fader with its own class, so finding it by class shows
// whether an edit is open.
HWND editOf(HWND owner) {
    return FindWindowExW(owner, nullptr, ZEPHCTRL_FADEREDIT, nullptr);
}

} // namespace

TEST(Fader, KnobSitsOnItsLimitedValue) {
    TestParent parent;
    HWND fader = makeFader(parent);
    const Track t = trackOf(false);
    struct Case {
        const char* name;
        float value, upper;
        float shown;
    } cases[] = {
        {"middle", 0.5f, 1.0f, 0.5f}, {"bottom", 0.0f, 1.0f, 0.0f}, {"above the limit", 0.9f, 0.6f, 0.6f}};
    for (const Case& c : cases) {
        setValue(fader, 0, c.value);
        SendMessageW(fader, FDM_SETUPPERLIMIT, 0, Bits(c.upper));
        Canvas canvas(kWidth, kHeight);
        Render(fader, canvas);
        std::string where;
        // The 23-by-32 knob picture is centred on x (30 - 11 = 19) and starts 16 pixels above the
        // value line. For example, "middle" puts its top at 106 - 16 = 90.
        EXPECT_EQ(CountDifferences(canvas, kWidth / 2 - 11, t.y(c.shown) - 16, LibraryPicture(1200), 0, 0, 23,
                                   32, &where),
                  0)
            << "case " << c.name << ": " << where;
        EXPECT_FLOAT_EQ(valueOf(fader, 0), c.value) << "case " << c.name << ": the stored value stays";
        EXPECT_FLOAT_EQ(AsFloat(SendMessageW(fader, FDM_GETLIMITEDVALUE, 0, 0)), c.shown)
            << "case " << c.name;
    }
    // Disabled: the disabled knob picture.
    setValue(fader, 0, 0.25f);
    // A disabled fader draws picture 1201 in the same spot in place of 1200.
    EnableWindow(fader, FALSE);
    Canvas canvas(kWidth, kHeight);
    Render(fader, canvas);
    EXPECT_EQ(CountDifferences(canvas, kWidth / 2 - 11, t.y(0.25) - 16, LibraryPicture(1201), 0, 0, 23, 32),
              0);
}

TEST(Fader, DragProposesFromTheGrabPointAndAClickProposesNothing) {
    TestParent parent;
    HWND fader = makeFader(parent);
    const Track t = trackOf(false);
    setValue(fader, 0, 0.5f);
    // Here grabY = 101. Proposals keep this 5-pixel offset, so the knob does not jump to the
    // cursor.
    const int grabY = t.y(0.5) - 5; // 5 pixels above the value line, on the knob
    Mouse(fader, WM_LBUTTONDOWN, 30, grabY, MK_LBUTTON);
    // A move that stays on the grab point proposes nothing, so the release proposes nothing
    // either.
    Mouse(fader, WM_MOUSEMOVE, 30, grabY, MK_LBUTTON);
    Mouse(fader, WM_LBUTTONUP, 30, grabY);
    EXPECT_TRUE(parent.notices.empty()) << "case click on the knob without a move";

    Mouse(fader, WM_LBUTTONDOWN, 30, grabY, MK_LBUTTON);
    for (int y : {grabY - 20, grabY + 40})
        Mouse(fader, WM_MOUSEMOVE, 31, y, MK_LBUTTON);
    // The release proposes a value too, making three notices in all: two moves and the release.
    Mouse(fader, WM_LBUTTONUP, 31, grabY + 200); // far below the track
    const auto v = parent.Of(FDN_VALUE0);
    ASSERT_EQ(v.size(), 3u);
    const int ys[3] = {grabY - 20, grabY + 40, grabY + 200};
    for (int i = 0; i < 3; ++i) {
        // For example, the first move at y = 81 gives (194 - 5 - 81) / 176 ≈ 0.614. The release at
        // 301 gives (189 - 301) / 176 ≈ -0.636.
        const double expected = double(t.top + t.length - 5 - ys[i]) / t.length;
        EXPECT_NEAR(v[i].wFloat(), expected, 1e-6) << "case move " << i;
        EXPECT_EQ(v[i].lParam, reinterpret_cast<LPARAM>(fader));
    }
    EXPECT_LT(v[2].wFloat(), 0.0f) << "case proposals may leave 0..1";
    EXPECT_FLOAT_EQ(valueOf(fader, 0), 0.5f) << "case the fader waits for its parent";
}

TEST(Fader, RangeBarAndDefaultMarkerClicks) {
    TestParent parent;
    HWND fader = makeFader(parent);
    const Track t = trackOf(false);
    setValue(fader, 0, 0.9f);
    SendMessageW(fader, FDM_SETDEFAULT, 0, Bits(0.3f));
    Click(fader, 30, t.y(0.6)); // the bar, away from knob and marker
    ASSERT_EQ(parent.Of(FDN_VALUE0).size(), 1u);
    EXPECT_NEAR(parent.Of(FDN_VALUE0)[0].wFloat(), double(t.top + t.length - t.y(0.6)) / t.length, 1e-6);
    parent.Clear();
    // A click on the default marker's wings proposes the default exactly, not the value under the
    // cursor.
    Click(fader, 30 + 14, t.y(0.3) + 3); // the marker's wings
    ASSERT_EQ(parent.Of(FDN_VALUE0).size(), 1u);
    EXPECT_FLOAT_EQ(parent.Of(FDN_VALUE0)[0].wFloat(), 0.3f);
    parent.Clear();
    Mouse(fader, WM_LBUTTONDOWN, 30, t.y(0.6), MK_LBUTTON);
    // A bar press proposes only when the release lands on the bar as well.
    Mouse(fader, WM_LBUTTONUP, 5, t.y(0.6));
    EXPECT_TRUE(parent.notices.empty()) << "case bar released elsewhere";
}

TEST(Fader, KeysStepWithCtrlAndShift) {
    TestParent parent;
    HWND fader = makeFader(parent);
    setValue(fader, 0, 0.5f);
    SendMessageW(fader, FDM_SETSMALLSTEP, 0, Bits(0.04f));
    SendMessageW(fader, FDM_SETBIGSTEP, 0, Bits(0.25f));
    SendMessageW(fader, FDM_SETDEFAULT, 0, Bits(0.6f));
    struct Case {
        const char* name;
        UINT key;
        bool ctrl, shift;
        float expected;
    } cases[] = {
        {"Up", VK_UP, false, false, 0.54f},      {"Ctrl+Up", VK_UP, true, false, 0.5f + 0.04f * 0.2f},
        {"Shift+Up", VK_UP, false, true, 0.75f}, {"Shift+Ctrl+Up", VK_UP, true, true, 0.5f + 0.04f * 0.05f},
        {"Down", VK_DOWN, false, false, 0.46f},  {"PgUp", VK_PRIOR, false, false, 0.75f},
        {"PgDn", VK_NEXT, false, false, 0.25f},  {"Home", VK_HOME, false, false, 1.0f},
        {"End", VK_END, false, false, 0.0f},     {"Delete", VK_DELETE, false, false, 0.6f},
    };
    for (const Case& c : cases) {
        parent.Clear();
        SetModifiers(c.ctrl, c.shift);
        EXPECT_EQ(Key(fader, c.key), 0) << "case " << c.name;
        ASSERT_EQ(parent.Of(FDN_VALUE0).size(), 1u) << "case " << c.name;
        EXPECT_NEAR(parent.Of(FDN_VALUE0)[0].wFloat(), c.expected, 1e-6) << "case " << c.name;
        EXPECT_TRUE(parent.Of(WM_KEYDOWN).empty()) << "case " << c.name << ": consumed";
    }
    // Modifiers are cleared so that the keys below are not scaled.
    SetModifiers(false, false);
    setValue(fader, 0, 0.95f);
    SendMessageW(fader, FDM_SETBIGSTEP, 0, Bits(0.1f));
    parent.Clear();
    Key(fader, VK_PRIOR);
    // 0.95 + 0.1 is proposed as 1.05 without clamping, and the stored value stays at 0.95.
    EXPECT_NEAR(parent.Of(FDN_VALUE0)[0].wFloat(), 1.05f, 1e-6) << "case PgUp proposes beyond 1";
    EXPECT_FLOAT_EQ(valueOf(fader, 0), 0.95f);
    parent.Clear();
    Key(fader, 'Q');
    // A key the fader does not use is passed on to the parent as WM_KEYDOWN.
    EXPECT_EQ(parent.Of(WM_KEYDOWN).size(), 1u) << "case unused key reaches the parent";
}

TEST(Fader, ChannelsBySelectionLinkAndSwap) {
    TestParent parent;
    HWND fader = makeFader(parent, FDMODE_STEREO);
    const Track t = trackOf(true);
    setValue(fader, 0, 0.3f);
    setValue(fader, 1, 0.45f);
    // Stereo starts with L+R selected: keys act on both channels, channel 0 first.
    Key(fader, VK_UP);
    ASSERT_EQ(parent.notices.size(), 2u);
    EXPECT_EQ(parent.notices[0].message, FDN_VALUE0);
    // The step here is 0.02, since no small step was set.
    EXPECT_NEAR(parent.notices[0].wFloat(), 0.32f, 1e-6);
    EXPECT_EQ(parent.notices[1].message, FDN_VALUE1);
    EXPECT_NEAR(parent.notices[1].wFloat(), 0.47f, 1e-6);

    // Not linked yet: dragging the left knob moves only it.
    parent.Clear();
    // With length 163, grabY = 18 + 163 - 48 = 133, so releasing at 123 proposes 58 / 163 ≈ 0.356
    // for channel 0.
    const int grabY = t.y(0.3);
    Mouse(fader, WM_LBUTTONDOWN, 25, grabY, MK_LBUTTON);
    Mouse(fader, WM_LBUTTONUP, 25, grabY - 10);
    EXPECT_EQ(parent.notices.size(), 1u) << "case unlinked drag";

    // A click on L+R while L+R is selected links the channels.
    Click(fader, kWidth / 2, kHeight - 38 + 4);
    parent.Clear();
    Mouse(fader, WM_LBUTTONDOWN, 25, grabY, MK_LBUTTON);
    Mouse(fader, WM_LBUTTONUP, 25, grabY - 10);
    ASSERT_EQ(parent.notices.size(), 2u) << "case linked drag";
    const float v = parent.notices[0].wFloat();
    EXPECT_NEAR(v, double(t.top + t.length - (grabY - 10)) / t.length, 1e-6);
    EXPECT_NEAR(parent.notices[1].wFloat(), v + (0.45f - 0.3f), 1e-6) << "case the distance is kept";

    // Double click on the left knob swaps: right takes left's value, then left takes right's.
    parent.Clear();
    // The handler stores channel 1's proposal right away, as a parent would. The second swap
    // notice then reads channel 1 after that store, so it also carries 0.3.
    parent.onNotice = [&](const Notice& n) {
        if (n.message == FDN_VALUE1) setValue(fader, 1, n.wFloat());
    };
    Mouse(fader, WM_LBUTTONDBLCLK, 25, grabY, MK_LBUTTON);
    ASSERT_EQ(parent.notices.size(), 2u);
    EXPECT_FLOAT_EQ(parent.notices[0].wFloat(), 0.3f);
    EXPECT_FLOAT_EQ(parent.notices[1].wFloat(), 0.3f) << "case read after the first was handled";
    parent.onNotice = nullptr;

    // Dual: Right selects R; keys then act on channel 1 only.
    SendMessageW(fader, FDM_SETMODE, FDMODE_DUAL, 0);
    // In dual mode, Right selects R, so the Down below proposes for channel 1 only.
    Key(fader, VK_RIGHT);
    parent.Clear();
    Key(fader, VK_DOWN);
    ASSERT_EQ(parent.notices.size(), 1u);
    EXPECT_EQ(parent.notices[0].message, FDN_VALUE1);
}

TEST(Fader, HandlerMayDestroyTheFader) {
    TestParent parent;
    HWND fader = makeFader(parent, FDMODE_STEREO);
    Key(fader, VK_UP); // both channels selected
    parent.Clear();
    parent.onNotice = [&](const Notice& n) {
        // The fader is destroyed while its first channel's notice is being handled, so the second
        // channel's notice must never be sent.
        if (n.message == FDN_VALUE0) DestroyWindow(fader);
    };
    Key(fader, VK_UP);
    EXPECT_FALSE(IsWindow(fader));
    EXPECT_EQ(parent.notices.size(), 1u) << "case nothing after the fader is gone";
}

TEST(Fader, SettersTakeOnlyWhatTheyCanUse) {
    TestParent parent;
    HWND fader = makeFader(parent);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // NaN stores 0, infinity stores 1, and -3 is clamped to 0.
    setValue(fader, 0, nan);
    EXPECT_EQ(valueOf(fader, 0), 0.0f) << "case value not a number";
    setValue(fader, 0, inf);
    EXPECT_EQ(valueOf(fader, 0), 1.0f) << "case infinite value";
    setValue(fader, 0, -3.0f);
    EXPECT_EQ(valueOf(fader, 0), 0.0f);
    // A NaN upper limit is replaced by 1.
    SendMessageW(fader, FDM_SETUPPERLIMIT, 0, Bits(nan));
    EXPECT_EQ(AsFloat(SendMessageW(fader, FDM_GETUPPERLIMIT, 0, 0)), 1.0f) << "case limit not a number";
    SendMessageW(fader, FDM_SETDEFAULT, 0, Bits(inf));
    SendMessageW(fader, FDM_SETSCALESTEP, 0, Bits(1e-30f));
    // Mode 7 is refused, and the fader stays mono.
    SendMessageW(fader, FDM_SETMODE, 7, 0);
    EXPECT_EQ(SendMessageW(fader, FDM_GETMODE, 0, 0), FDMODE_MONO) << "case mode 7";
    setValue(fader, 2, 0.5f);
    // A channel past 1 is ignored by the setter and reads back as 0.
    EXPECT_EQ(SendMessageW(fader, FDM_GETVALUE, 2, 0), 0) << "case channel 2";
    EXPECT_EQ(AsFloat(SendMessageW(fader, FDM_GETMARK, MAKEWPARAM(0, 3), 0)), -1.0f) << "case no mark 3";
    SendMessageW(fader, FDM_ADDMARK, 0, Bits(0.25f));
    // A NaN mark is refused, so only the 0.25 mark is counted and returned.
    SendMessageW(fader, FDM_ADDMARK, 0, Bits(nan));
    EXPECT_EQ(SendMessageW(fader, FDM_GETMARKCOUNT, 0, 0), 1) << "case mark not a number";
    const float* marks = reinterpret_cast<const float*>(SendMessageW(fader, FDM_GETMARKS, 0, 0));
    ASSERT_NE(marks, nullptr);
    EXPECT_EQ(marks[0], 0.25f);
    Canvas canvas(kWidth, kHeight);
    Render(fader, canvas); // a tiny step paints in bounded time

    // A control too small for its track paints and answers clicks without proposing anything.
    HWND tiny = parent.Create(ZEPHCTRL_FADER, L"Tiny", 100, 20, 30, 40);
    Canvas small(30, 40);
    Render(tiny, small);
    parent.Clear();
    for (int y = 0; y < 40; y += 3) {
        Mouse(tiny, WM_LBUTTONDOWN, 15, y, MK_LBUTTON);
        Mouse(tiny, WM_MOUSEMOVE, 15, y + 7, MK_LBUTTON);
        Mouse(tiny, WM_LBUTTONUP, 15, y + 9);
    }
    for (const Notice& n : parent.notices) {
        if (n.message == FDN_VALUE0) {
            EXPECT_TRUE(std::isfinite(n.wFloat())) << "case tiny fader";
        }
    }
}

TEST(Fader, RedrawFlagAndStepSetters) {
    TestParent parent;
    HWND fader = makeFader(parent);
    // The fader is painted first so that NeedsPaint shows only what each setter invalidated.
    UpdateWindow(fader);
    setValue(fader, 0, 0.7f);
    EXPECT_FALSE(NeedsPaint(fader)) << "case no flag";
    // The high word of wParam is the redraw flag.
    SendMessageW(fader, FDM_SETVALUETEXT, MAKEWPARAM(0, 1), reinterpret_cast<LPARAM>(L"-3.0"));
    EXPECT_TRUE(NeedsPaint(fader)) << "case flag";
    UpdateWindow(fader);
    // With the flag set, an unchanged value still does not invalidate.
    SendMessageW(fader, FDM_SETVALUE, MAKEWPARAM(0, 1), Bits(0.7f));
    EXPECT_FALSE(NeedsPaint(fader)) << "case same value with the flag";
    SendMessageW(fader, FDM_SETSMALLSTEP, MAKEWPARAM(0, 1), Bits(0.5f));
    EXPECT_FALSE(NeedsPaint(fader)) << "case step setters never repaint";
    EXPECT_EQ(AsFloat(SendMessageW(fader, FDM_GETSMALLSTEP, 0, 0)), 0.5f);
    wchar_t buffer[8];
    SendMessageW(fader, FDM_SETFORMAT, 0, 0);
    // The high word gives the buffer size in characters. The return value is the text length, 2,
    // and a null format reads back as "%s".
    EXPECT_EQ(SendMessageW(fader, FDM_GETFORMAT, MAKEWPARAM(0, 8), reinterpret_cast<LPARAM>(buffer)), 2);
    EXPECT_STREQ(buffer, L"%s") << "case null format";
}

TEST(FaderEdit, TypedTextArrivesWithAPointOnceAndEscapeCancels) {
    TestParent parent;
    HWND fader = makeFader(parent);
    // The format puts the unit after the value, so the edit has to leave room for "dB".
    SendMessageW(fader, FDM_SETFORMAT, 0, reinterpret_cast<LPARAM>(L"%s dB"));
    SendMessageW(fader, FDM_SETVALUETEXT, 0, reinterpret_cast<LPARAM>(L"-3.0"));

    Key(fader, VK_SPACE);
    HWND edit = editOf(fader);
    ASSERT_NE(edit, nullptr) << "case Space opens the edit";
    wchar_t text[32];
    GetWindowTextW(edit, text, 32);
    EXPECT_STREQ(text, L"-3.0");
    // The edit leaves room for the unit at the right.
    const RECT r = RectIn(edit, fader);
    const int unitWidth = TextWidth(edit, L"dB");
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.right, kWidth - 2 - unitWidth);
    // The edit sits in the bottom box: its left edge is at 1, its right edge stops before the
    // unit, and its top is at 240 - 25 + 1 = 216.
    EXPECT_EQ(r.top, kHeight - 25 + 1);

    // A decimal comma is sent to the parent as a point.
    SetWindowTextW(edit, L"1,5");
    Key(edit, VK_RETURN);
    Pump(300, [&] { return !parent.Of(FDN_TEXT0).empty(); });
    // The extra pump gives time for a second text notice to arrive, which would show that Enter
    // sent the text twice.
    Pump(50);
    ASSERT_EQ(parent.Of(FDN_TEXT0).size(), 1u) << "case one text for the two notices of Enter";
    EXPECT_EQ(parent.Of(FDN_TEXT0)[0].text, L"1.5");
    EXPECT_EQ(editOf(fader), nullptr) << "case the edit is gone";
    wchar_t shown[16];
    SendMessageW(fader, FDM_GETVALUETEXT, MAKEWPARAM(0, 16), reinterpret_cast<LPARAM>(shown));
    // The text is only proposed, so the fader keeps showing "-3.0" until its parent sets a new
    // value text.
    EXPECT_STREQ(shown, L"-3.0") << "case the fader waits for its parent";

    parent.Clear();
    Key(fader, VK_SPACE);
    SetWindowTextW(editOf(fader), L"7");
    Key(editOf(fader), VK_ESCAPE);
    Pump(100);
    EXPECT_TRUE(parent.Of(FDN_TEXT0).empty()) << "case Escape";
    EXPECT_EQ(editOf(fader), nullptr);
}

// A value typed into the box of a page's 57-pixel fader stays on one line and in view.
TEST(FaderEdit, TypedValueStaysOnOneLineInView) {
    struct Case {
        const char* name;
        int mode;
        const wchar_t* format;
        const wchar_t* typed;
    } cases[] = {
        {"percent", FDMODE_MONO, L"%s %%", L"44.0"},
        {"milliseconds", FDMODE_MONO, L"%s ms", L"500.0"},
        {"decibels", FDMODE_MONO, L"%s dB", L"-12.5"},
        {"long text", FDMODE_MONO, L"%s dB", L"-123.456789"},
        {"dual, narrow font", FDMODE_DUAL, L"%s dB", L"-12.5"},
    };
    for (const Case& c : cases) {
        TestParent parent;
        HWND fader = parent.Create(ZEPHCTRL_FADER, L"", 20, 20, 57, kHeight);
        SendMessageW(fader, FDM_SETMODE, c.mode, 0);
        SendMessageW(fader, FDM_SETFORMAT, 0, reinterpret_cast<LPARAM>(c.format));
        SendMessageW(fader, FDM_SETVALUETEXT, 0, reinterpret_cast<LPARAM>(L"0.0"));
        Key(fader, VK_SPACE);
        HWND edit = editOf(fader);
        // Each case uses a fresh parent and a 57-pixel fader, and the shared helper types the
        // text, presses Enter and checks the result under the case name.
        ExpectTypedAndEntered(parent, edit, FDN_TEXT0, c.typed, c.name);
    }
}

TEST(FaderEdit, StaleNoticesAreIgnoredAndANewEditReplacesTheOpenOne) {
    TestParent parent;
    HWND fader = makeFader(parent, FDMODE_STEREO);
    Key(fader, VK_SPACE);
    HWND first = editOf(fader);
    ASSERT_NE(first, nullptr);
    SetWindowTextW(first, L"2");
    Key(first, VK_RETURN); // its notices are queued, not yet handled
    // Opening a new edit destroys the open one, so the queued notices of the first edit must be
    // dropped.
    Key(fader, VK_SPACE);  // a new edit replaces the first
    EXPECT_FALSE(IsWindow(first));
    HWND second = editOf(fader);
    ASSERT_NE(second, nullptr);
    Pump(100);
    EXPECT_TRUE(parent.notices.empty()) << "case the first edit's text is stale";
    EXPECT_TRUE(IsWindow(second)) << "case the second edit stays open";

    SetWindowTextW(second, L"0,25");
    Key(second, VK_RETURN);
    Pump(300, [&] { return parent.notices.size() >= 2; });
    // A stereo fader starts with L+R selected, so the typed text goes to both channels, channel 0
    // first.
    ASSERT_EQ(parent.notices.size(), 2u) << "case L+R: both channels";
    EXPECT_EQ(parent.notices[0].message, FDN_TEXT0);
    EXPECT_EQ(parent.notices[1].message, FDN_TEXT1);
    EXPECT_EQ(parent.notices[1].text, L"0.25");

    // At most 23 characters are taken.
    parent.Clear();
    Key(fader, VK_SPACE);
    // WM_SETTEXT bypasses any limit on typing, so the 23-character cap has to come from what the
    // fader reads back on Enter.
    SendMessageW(editOf(fader), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"123456789012345678901234567890"));
    Key(editOf(fader), VK_RETURN);
    Pump(300, [&] { return !parent.notices.empty(); });
    ASSERT_FALSE(parent.notices.empty());
    EXPECT_EQ(parent.notices[0].text.size(), 23u);
    // The fader is destroyed with no edit open, and the pump that follows must deliver nothing
    // that touches it.
    DestroyWindow(fader); // with nothing pending
    Pump(50);
}
