// The editor frame: painting into a memory device context (checked against the library's own
// pictures at the positions the bar formulas give), bar-button presses and their commands, and the
// open and save dialogs through the file-dialog seam.
#include <gtest/gtest.h>

#include "ctrl_test_support.h"

using namespace ctrltest;

namespace {

// Per-skin colours, indexed by skin number 0 to 3 in the same order as the screenshot names
// (azure, red, grey, green); the background test reads the inner bevel highlight and the titled
// panel's right and bottom edges here.
const COLORREF kLight[4] = {RGB(64, 96, 255), RGB(255, 64, 64), RGB(128, 128, 128), RGB(0, 224, 0)};
// Shade colour for each skin, seen on the inner bevel's right and bottom edges and on a panel's
// inner left and top edges.
const COLORREF kDark[4] = {RGB(0, 0, 96), RGB(96, 0, 0), RGB(0, 0, 0), RGB(0, 96, 0)};
// Colours a panel title's text may be drawn in; the test only needs more than ten pixels of it
// inside the title box.
const COLORREF kText[4] = {RGB(0, 255, 255), RGB(255, 185, 70), RGB(255, 255, 0), RGB(203, 255, 129)};
// The title's shadow colour for each skin, counted the same way as the text colour.
const COLORREF kShadow[4] = {RGB(0, 128, 128), RGB(128, 92, 35), RGB(128, 128, 0), RGB(80, 111, 5)};
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Resets the whole record first so that fields the test does not set (name plate, panel count)
// start zeroed, then sets the frame's size and bar. The bottom defaults to 284, the height every
// bar formula below assumes.
void fillRecord(tagDlgInfo& info, int skin, BYTE bar, int abSlot, HWND editor, int right = 520,
                int bottom = 284) {
    // Value-initialising clears any mouse state or name plate left from an earlier case that
    // reuses the same record.
    info = tagDlgInfo{};
    info.skin = skin;
    info.clientRect = RECT{0, 0, right, bottom};
    info.editorWindow = editor;
    info.barButtons = bar;
    info.abSlot = abSlot;
    info.mouseState = DMS_NONE;
    strcpy(info.registryName, "ZephCtrlTest");
}

// One bar button as the frame's formulas place it.
struct ExpectedButton {
    tagDlgMouseState state;
    int x, width;
    // The resource ids are worked out from this offset by skinPicture.
    int picture; // offset of its picture in the skin's range (7 = A ... 14 = copy, 5 = settings)
    // Horizontal offset into the picture: 0 for the raised look, the button's width for the
    // pressed look, and extra steps of 48 for the copy button's slot variants.
    int srcX;
};

// Recomputes the bar from the right edge: a fixed 130 is reserved for the settings button (99) and
// the right strip (31), and each enabled group reserves its buttons at 24 each. For example, right
// 640 with all four groups gives 640-130-48-48-72-24 = 318 for A. Copy then sits at 342, B at 366,
// undo/redo at 390/414, open/save at 438/462, help at 486 and settings at 510, and 510+99 = 609 =
// 640-31.
std::vector<ExpectedButton> expectedBar(const tagDlgInfo& info, tagDlgMouseState pressed) {
    const int right = info.clientRect.right;
    const BYTE bar = info.barButtons;
    int x = right - 130 - ((bar & DLGB_FILE) ? 48 : 0) - ((bar & DLGB_UNDO) ? 48 : 0) -
            ((bar & DLGB_AB) ? 72 : 0) - ((bar & DLGB_HELP) ? 24 : 0);
    std::vector<ExpectedButton> out;
    // Appends a 24-wide button at the running x and advances x. `down` selects the second half of
    // the picture.
    auto add = [&](tagDlgMouseState state, int picture, bool down) {
        out.push_back({state, x, 24, picture, down ? 24 : 0});
        x += 24;
    };
    if (bar & DLGB_AB) {
        // A looks pressed while it is being pressed and also while slot 0 is current.
        add(DMS_SELECT_A, 7, pressed == DMS_SELECT_A || info.abSlot == 0);
        // The copy picture holds four states. Adding 24 selects pressed and adding 48 selects the
        // slot-0 variant, so a press with slot 0 current reads from 72.
        out.push_back(
            {DMS_COPY_AB, x, 24, 14, (pressed == DMS_COPY_AB ? 24 : 0) + (info.abSlot == 0 ? 48 : 0)});
        x += 24;
        // B looks pressed when slot 1 is current, which mirrors A.
        add(DMS_SELECT_B, 8, pressed == DMS_SELECT_B || info.abSlot == 1);
    }
    if (bar & DLGB_UNDO) {
        add(DMS_UNDO, 9, pressed == DMS_UNDO);
        add(DMS_REDO, 10, pressed == DMS_REDO);
    }
    if (bar & DLGB_FILE) {
        add(DMS_OPEN, 11, pressed == DMS_OPEN);
        add(DMS_SAVE, 12, pressed == DMS_SAVE);
    }
    if (bar & DLGB_HELP) add(DMS_HELP, 13, pressed == DMS_HELP);
    // Settings is always last and 99 wide, and its pressed look starts at 99 in its picture. It
    // does not advance x, so x is still its left edge for the check below.
    out.push_back({DMS_SETTINGS, x, 99, 5, pressed == DMS_SETTINGS ? 99 : 0});
    // Any layout whose widths do not add up fails here, inside every test that calls this helper.
    EXPECT_EQ(x + 99, right - 31) << "the last button ends where the right side strip begins";
    return out;
}

// Resource id is 2000 + 100 × skin + offset; for example, skin 1 with offset 7 loads 2107. The
// caller owns and deletes the bitmap, and the result is null if the resource is absent.
HBITMAP skinPicture(int skin, int offset) {
    return LoadBitmapW(Library(), MAKEINTRESOURCEW(2000 + 100 * skin + offset));
}

// Brush patterns are 8×8 and tiled from the client origin, so the expected colour at (x, y) is the
// pattern's pixel at (x mod 8, y mod 8).
COLORREF patternPixel(HBITMAP pattern, int x, int y) {
    Canvas c(8, 8);
    c.Blit(pattern, 0, 0, 8, 8, 0, 0);
    return c.At(x % 8, y % 8);
}

// A simple name plate of the test's own.
HBITMAP makeNamePlate(int width) {
    // The bitmap is made compatible with the screen rather than with the memory DC, which would
    // give a one-bit bitmap.
    HDC screen = GetDC(nullptr);
    HBITMAP plate = CreateCompatibleBitmap(screen, width, 22);
    ReleaseDC(nullptr, screen);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, plate);
    // Paints one horizontal line per row so the plate is a vertical gradient. A plate wrongly
    // drawn, shifted or stretched then fails the pixel comparison.
    for (int y = 0; y < 22; ++y) {
        HBRUSH b = CreateSolidBrush(RGB(20 + 3 * y, 20 + 3 * y, 30 + 4 * y));
        RECT r{0, y, width, y + 1};
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(230, 230, 240));
    RECT r{0, 0, width, 22};
    DrawTextW(dc, L"ZephDelay", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The plate is deselected before the DC is deleted so that the returned bitmap can be selected
    // elsewhere. The caller deletes it.
    SelectObject(dc, old);
    DeleteDC(dc);
    return plate;
}

TEST(FrameDrawing, BarButtonsSitWhereTheFormulasPutThem) {
    struct Case {
        const char* name;
        int skin;
        BYTE bar;
        int abSlot;
        tagDlgMouseState pressed;
        int right;
    };
    // Bar bytes mix single groups and combinations. Each pressed state is paired with a slot so
    // that both halves of the A, B and copy pictures are compared.
    const Case cases[] = {
        {"all groups, A current", SKIN_AZURE, 0x0F, 0, DMS_NONE, 640},
        {"all groups, B current, copy pressed", SKIN_RED, 0x0F, 1, DMS_COPY_AB, 640},
        {"A current, copy pressed", SKIN_GREEN, 0x08, 0, DMS_COPY_AB, 520},
        {"help, file, A/B; settings pressed", SKIN_GREY, 0x0B, 0, DMS_SETTINGS, 520},
        {"settings only", SKIN_GREEN, 0x00, 0, DMS_NONE, 520},
        {"help only, help pressed", SKIN_AZURE, 0x01, 1, DMS_HELP, 520},
        {"undo pressed", SKIN_RED, 0x04, 0, DMS_UNDO, 520},
        {"redo pressed", SKIN_GREY, 0x04, 0, DMS_REDO, 520},
        {"open pressed", SKIN_AZURE, 0x02, 0, DMS_OPEN, 520},
        {"save pressed", SKIN_GREEN, 0x02, 0, DMS_SAVE, 520},
        {"A pressed while B current", SKIN_AZURE, 0x08, 1, DMS_SELECT_A, 520},
        {"B pressed while A current", SKIN_RED, 0x08, 0, DMS_SELECT_B, 520},
    };
    for (const Case& c : cases) {
        tagDlgInfo info;
        fillRecord(info, c.skin, c.bar, c.abSlot, nullptr, c.right);
        info.mouseState = c.pressed;
        // The canvas is exactly the client size, so the bar's top edge is 284 - 22 = 262.
        Canvas canvas(c.right, 284);
        DrawDialog(canvas.dc(), &info);
        // Each expected button is compared against the skin's own picture at the offset its state
        // selects. `where` receives the first differing spot for the message.
        for (const ExpectedButton& b : expectedBar(info, c.pressed)) {
            HBITMAP picture = skinPicture(c.skin, b.picture);
            ASSERT_NE(picture, nullptr) << "case " << c.name;
            std::string where;
            EXPECT_EQ(CountDifferences(canvas, b.x, 284 - 22, picture, b.srcX, 0, b.width, 22, &where), 0)
                << "case " << c.name << ", button " << b.state << ": " << where;
            DeleteObject(picture);
        }
    }
}

TEST(FrameDrawing, StripsNamePlateTilesAndEndCap) {
    struct Case {
        const char* name;
        BYTE bar;
        int plateWidth;
    };
    // With plate width 0 the plate is left null and the tiles start straight after the left strip.
    for (const Case& c : {Case{"settings only", 0x00, 60}, Case{"help, file, A/B", 0x0B, 100},
                          Case{"no name plate", 0x0F, 0}}) {
        tagDlgInfo info;
        fillRecord(info, SKIN_AZURE, c.bar, 0, nullptr);
        HBITMAP plate = c.plateWidth ? makeNamePlate(c.plateWidth) : nullptr;
        info.namePlate = plate;
        Canvas canvas(520, 284);
        DrawDialog(canvas.dc(), &info);

        // Resource 139 is one strip picture, 31 wide and 284 high. It is the same for every skin
        // and is drawn at both the left and right edges.
        HBITMAP strip = LoadBitmapW(Library(), MAKEINTRESOURCEW(139));
        EXPECT_EQ(CountDifferences(canvas, 0, 0, strip, 0, 0, 31, 284), 0)
            << "case " << c.name << ": left strip";
        EXPECT_EQ(CountDifferences(canvas, 520 - 31, 0, strip, 0, 0, 31, 284), 0)
            << "case " << c.name << ": right";
        DeleteObject(strip);
        if (plate) {
            // The plate is drawn at its own width, directly after the left strip, on the bar row.
            EXPECT_EQ(CountDifferences(canvas, 31, 262, plate, 0, 0, c.plateWidth, 22), 0)
                << "case " << c.name;
        }

        // The first button's left edge ends the tiled area. With settings only it lies 130 from
        // the right edge, i.e. at 390.
        const int barEnd = expectedBar(info, DMS_NONE).front().x;
        if (c.bar == 0) {
            EXPECT_EQ(barEnd, 520 - 130) << "case " << c.name;
        }
        HBITMAP tile = skinPicture(SKIN_AZURE, 4);
        // Tiles 32 wide fill from the plate's end to 5 pixels before the bar, and the last one is
        // clipped. For settings only with a 60 plate, tiles start at 91, and the tile at 379 is
        // cut to 385 - 379 = 6 pixels.
        for (int x = 31 + c.plateWidth; x < barEnd - 5; x += 32) {
            const int w = std::min(32, barEnd - 5 - x);
            EXPECT_EQ(CountDifferences(canvas, x, 262, tile, 0, 0, w, 22), 0)
                << "case " << c.name << ", tile at " << x;
        }
        DeleteObject(tile);
        // The 5-pixel end cap closes the tiled area just before the first button.
        HBITMAP cap = skinPicture(SKIN_AZURE, 6);
        EXPECT_EQ(CountDifferences(canvas, barEnd - 5, 262, cap, 0, 0, 5, 22), 0)
            << "case " << c.name << ": end cap";
        DeleteObject(cap);
        if (plate) DeleteObject(plate);
    }
}

TEST(FrameDrawing, BackgroundBevelsAndPanelsTakeTheSkinColours) {
    for (int skin = 0; skin < 4; ++skin) {
        DlgInfoWithPanels<2> record;
        fillRecord(record.info, skin, 0x0B, 0, nullptr);
        // Panels live after the record in DlgInfoWithPanels, and panelCount says how many of them
        // DrawDialog reads.
        record.info.panelCount = 2;
        // The first panel has a mnemonic title, so it gets a title box. The second has an empty
        // title, and the spot where a box would be must show the panel fill.
        record.panels[0] = DlgPanel{RECT{35, 4, 100, 257}, L"&Gain"};
        record.panels[1] = DlgPanel{RECT{103, 4, 288, 257}, L""};
        Canvas canvas(520, 284);
        DrawDialog(canvas.dc(), record.get());

        // Inner bevel of the panel area.
        EXPECT_EQ(canvas.At(31, 100), kLight[skin]) << "case skin " << skin << ": left bevel";
        EXPECT_EQ(canvas.At(200, 0), kLight[skin]) << "case skin " << skin << ": top bevel";
        EXPECT_EQ(canvas.At(487, 100), kDark[skin]) << "case skin " << skin << ": right shade";
        EXPECT_EQ(canvas.At(200, 260), kDark[skin]) << "case skin " << skin << ": bottom shade";
        EXPECT_EQ(canvas.At(488, 100), kBlack) << "case skin " << skin;
        EXPECT_EQ(canvas.At(200, 261), kBlack) << "case skin " << skin;

        // The background pattern, aligned to the client origin, where nothing else is drawn.
        HBITMAP background = skinPicture(skin, 0);
        HBITMAP panelPattern = skinPicture(skin, 1);
        Canvas pattern(8, 8);
        pattern.Blit(background, 0, 0, 8, 8, 0, 0);
        int mismatches = 0;
        // Sampling every third row and fifth column from x 300 to 479 covers an area that no panel
        // (they end at 288) and no strip touches.
        for (int y = 10; y < 250; y += 3)
            for (int x = 300; x < 480; x += 5)
                if (canvas.At(x, y) != pattern.At(x % 8, y % 8)) ++mismatches;
        EXPECT_EQ(mismatches, 0) << "case skin " << skin << ": background";

        // Titled panel: bevel and title in the skin's colours.
        EXPECT_EQ(canvas.At(35, 100), kBlack) << "case skin " << skin;
        EXPECT_EQ(canvas.At(60, 4), kBlack) << "case skin " << skin;
        EXPECT_EQ(canvas.At(99, 100), kLight[skin]) << "case skin " << skin;
        EXPECT_EQ(canvas.At(60, 256), kLight[skin]) << "case skin " << skin;
        EXPECT_EQ(canvas.At(36, 100), kDark[skin]) << "case skin " << skin;
        // The title box's top line is light, one row below the panel's top edge.
        EXPECT_EQ(canvas.At(60, 5), kLight[skin]) << "case skin " << skin << ": title box top";
        int text = 0, shadow = 0;
        // This counts the text and shadow colours over the title box's interior. Exact glyph
        // pixels depend on the font, so only a lower bound is checked.
        for (int y = 6; y < 24; ++y)
            for (int x = 37; x < 97; ++x) {
                if (canvas.At(x, y) == kText[skin]) ++text;
                if (canvas.At(x, y) == kShadow[skin]) ++shadow;
            }
        EXPECT_GT(text, 10) << "case skin " << skin << ": title in the text colour";
        EXPECT_GT(shadow, 10) << "case skin " << skin << ": title shadow";
        // The panel's interior below the title uses the panel pattern, aligned to the client
        // origin rather than to the panel.
        EXPECT_EQ(canvas.At(60, 150), patternPixel(panelPattern, 60, 150))
            << "case skin " << skin << ": panel fill";

        // Untitled panel: bevel, and panel fill where a title box would be.
        EXPECT_EQ(canvas.At(104, 100), kDark[skin]) << "case skin " << skin;
        // Without a title, row 5 carries the shade line instead of the light title-box line.
        EXPECT_EQ(canvas.At(150, 5), kDark[skin]) << "case skin " << skin;
        // Row 10 would lie inside a title box, so with an empty title it must show the panel
        // pattern across the panel's width.
        for (int x = 110; x < 280; x += 7)
            EXPECT_EQ(canvas.At(x, 10), patternPixel(panelPattern, x, 10))
                << "case skin " << skin << " at " << x;
        DeleteObject(background);
        DeleteObject(panelPattern);
    }
}

TEST(FrameDrawing, NullRecordAndMissingEditorDrawNothing) {
    // The canvas is prefilled with a marker colour, so any drawing by the null-record calls would
    // change the probed pixel.
    Canvas canvas(64, 64, RGB(9, 9, 9));
    DrawDialog(canvas.dc(), nullptr);
    DrawDialog(nullptr, nullptr);
    EXPECT_EQ(canvas.At(10, 10), RGB(9, 9, 9));
    tagDlgInfo info;
    fillRecord(info, 0, 0x0F, 0, nullptr);
    // These calls must simply return: there is a null record, then no editor window, then a handle
    // to a window that has already been destroyed.
    DialogRedawButtons(nullptr, DMS_NONE);
    DialogRedawButtons(&info, DMS_SETTINGS); // no editor window: nothing to draw on
    // A real window is created and destroyed at once, giving a handle that is no longer valid.
    HWND gone =
        CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(gone);
    info.editorWindow = gone;
    DialogRedawButtons(&info, DMS_SETTINGS);

    // A skin index outside the table reads as the first skin.
    info.editorWindow = nullptr;
    Canvas first(520, 284), outside(520, 284);
    info.skin = SKIN_AZURE;
    DrawDialog(first.dc(), &info);
    // Both an index above the table and a negative one must draw pixel for pixel what skin 0
    // draws. Every second pixel in each direction is compared.
    for (int skin : {17, -1}) {
        info.skin = skin;
        DrawDialog(outside.dc(), &info);
        int differences = 0;
        for (int y = 0; y < 284; y += 2)
            for (int x = 0; x < 520; x += 2)
                if (first.At(x, y) != outside.At(x, y)) ++differences;
        EXPECT_EQ(differences, 0) << "case skin " << skin;
    }
}

TEST(FrameDrawing, ScreenshotOfEachSkin) {
    wchar_t folder[MAX_PATH] = {};
    // Without the variable the test is skipped rather than failed, so normal runs write no files.
    if (!GetEnvironmentVariableW(L"ZEPH_SCREENSHOT_DIR", folder, MAX_PATH))
        GTEST_SKIP() << "set ZEPH_SCREENSHOT_DIR to write frame_<skin>.bmp";
    const wchar_t* names[4] = {L"azure", L"red", L"grey", L"green"};
    for (int skin = 0; skin < 4; ++skin) {
        DlgInfoWithPanels<5> record;
        // The grey skin gets all four groups and the others leave out the 0x04 bit. The frame is
        // 582 wide to fit five panels.
        fillRecord(record.info, skin, skin == SKIN_GREY ? 0x0F : 0x0B, 0, nullptr, 582);
        record.info.panelCount = 5;
        record.panels[0] = DlgPanel{RECT{35, 4, 94, 257}, L"Input"};
        record.panels[1] = DlgPanel{RECT{97, 4, 162, 257}, L"&Gain"};
        record.panels[2] = DlgPanel{RECT{165, 4, 350, 257}, L"Delay"};
        record.panels[3] = DlgPanel{RECT{353, 4, 478, 257}, L"Filter"};
        record.panels[4] = DlgPanel{RECT{481, 4, 546, 257}, L"Mode"};
        HBITMAP plate = makeNamePlate(96);
        record.info.namePlate = plate;
        Canvas canvas(582, 284);
        DrawDialog(canvas.dc(), record.get());
        EXPECT_TRUE(canvas.SaveBmp(std::wstring(folder) + L"\\frame_" + names[skin] + L".bmp"))
            << "case " << skin;
        DeleteObject(plate);
    }
}

// ---- presses --------------------------------------------------------------------------------------

POINT centreOf(const ExpectedButton& b) {
    // Bar centre row: 284 - 11 = 273, halfway down the 22-pixel bar that starts at 262.
    return POINT{b.x + b.width / 2, 284 - 11};
}

class FramePresses : public ::testing::Test {
protected:
    // Every press test starts with all groups on, slot 0 current and the recording window as
    // editor, so presses can capture the mouse and post commands to it.
    void SetUp() override {
        ASSERT_NE(editor.hwnd(), nullptr);
        fillRecord(info, SKIN_AZURE, 0x0F, 0, editor.hwnd());
    }
    // Looks up the button's centre in the unpressed layout. An unknown button records a failure
    // and returns the origin, which lies outside the bar.
    POINT at(tagDlgMouseState button) {
        for (const ExpectedButton& b : expectedBar(info, DMS_NONE))
            if (b.state == button) return centreOf(b);
        ADD_FAILURE() << "no button " << button;
        return POINT{0, 0};
    }
    // Posted commands arrive only once messages are pumped. The recording is cleared so the next
    // case sees only its own commands.
    std::vector<WPARAM> commandsAfter() {
        Pump(30);
        std::vector<WPARAM> commands = editor.Commands();
        editor.Clear();
        return commands;
    }
    RecordingWindow editor;
    tagDlgInfo info;
};

TEST_F(FramePresses, EachButtonPostsItsCommandAndSlotButtonsOnlyForTheOtherSlot) {
    struct Case {
        tagDlgMouseState button;
        int abSlot;
        int command; // 0: none
    };
    // A slot button posts only when the other slot is current, so pressing the current slot does
    // nothing. Copy posts whichever slot is current.
    const Case cases[] = {
        {DMS_SELECT_A, 1, IDM_SELECT_A}, {DMS_SELECT_A, 0, 0},
        {DMS_SELECT_B, 0, IDM_SELECT_B}, {DMS_SELECT_B, 1, 0},
        {DMS_COPY_AB, 0, IDM_COPY_AB},   {DMS_COPY_AB, 1, IDM_COPY_AB},
        {DMS_UNDO, 0, IDM_UNDO},         {DMS_REDO, 1, IDM_REDO},
        {DMS_HELP, 0, IDM_HELP},
    };
    for (const Case& c : cases) {
        info.abSlot = c.abSlot;
        const POINT p = at(c.button);
        DialogMouseDown(p, &info);
        // Pressing records the button in the record and captures the mouse to the editor.
        // Releasing clears both.
        EXPECT_EQ(info.mouseState, c.button) << "case button " << c.button << ", slot " << c.abSlot;
        EXPECT_EQ(GetCapture(), editor.hwnd()) << "case button " << c.button;
        DialogMouseUp(p, &info);
        EXPECT_EQ(info.mouseState, DMS_NONE) << "case button " << c.button;
        EXPECT_NE(GetCapture(), editor.hwnd()) << "case button " << c.button;
        const std::vector<WPARAM> commands = commandsAfter();
        if (c.command) {
            ASSERT_EQ(commands.size(), 1u) << "case button " << c.button << ", slot " << c.abSlot;
            // The command's high word is 1, the code WM_COMMAND uses for accelerators.
            EXPECT_EQ(commands[0], MAKEWPARAM(c.command, 1)) << "case button " << c.button;
        } else {
            EXPECT_TRUE(commands.empty()) << "case button " << c.button << ", slot " << c.abSlot;
        }
    }
}

TEST_F(FramePresses, ReleaseElsewhereOrAfterLostCaptureRunsNothing) {
    const POINT undo = at(DMS_UNDO), redo = at(DMS_REDO), away{200, 100};

    // Off the button and back again: the action runs.
    DialogMouseDown(undo, &info);
    // Moving off the button keeps the press. Only the release position decides whether the action
    // runs.
    DialogMouseMove(away, &info);
    EXPECT_EQ(info.mouseState, DMS_UNDO) << "the press goes on while the pointer is away";
    DialogMouseMove(undo, &info);
    DialogMouseUp(undo, &info);
    EXPECT_EQ(commandsAfter(), std::vector<WPARAM>{MAKEWPARAM(IDM_UNDO, 1)});

    // Released over another button.
    DialogMouseDown(undo, &info);
    // The release must land on the pressed button itself. Landing on a neighbour only ends the
    // press.
    DialogMouseUp(redo, &info);
    EXPECT_TRUE(commandsAfter().empty());
    EXPECT_EQ(info.mouseState, DMS_NONE);

    // Released away from every button.
    DialogMouseDown(undo, &info);
    DialogMouseUp(away, &info);
    EXPECT_TRUE(commandsAfter().empty());

    // The capture taken away: the press ends at the next mouse message without its action.
    RecordingWindow other(L"other");
    // Variant 0 releases straight after losing the capture. Variant 1 moves first, and that move
    // alone must already end the press.
    for (int variant = 0; variant < 2; ++variant) {
        DialogMouseDown(undo, &info);
        SetCapture(other.hwnd());
        if (variant == 0) {
            DialogMouseUp(undo, &info);
        } else {
            DialogMouseMove(undo, &info);
            EXPECT_EQ(info.mouseState, DMS_NONE) << "case move after the capture was lost";
            DialogMouseUp(undo, &info);
        }
        EXPECT_EQ(info.mouseState, DMS_NONE) << "case variant " << variant;
        // The press ends without releasing a capture that another window now holds.
        EXPECT_EQ(GetCapture(), other.hwnd())
            << "case variant " << variant << ": someone else's capture is kept";
        ReleaseCapture();
        EXPECT_TRUE(commandsAfter().empty()) << "case variant " << variant;
    }

    // Outside the bar nothing is pressed.
    DialogMouseDown(away, &info);
    EXPECT_EQ(info.mouseState, DMS_NONE);
    EXPECT_NE(GetCapture(), editor.hwnd());
    DialogMouseUp(away, &info);
    // With a null record all three handlers must return without effect.
    DialogMouseDown(undo, nullptr);
    DialogMouseMove(undo, nullptr);
    DialogMouseUp(undo, nullptr);
}

TEST_F(FramePresses, HitTestExcludesRightAndBottomEdges) {
    info.barButtons = 0;
    const std::vector<ExpectedButton> bar = expectedBar(info, DMS_NONE);
    ASSERT_EQ(bar.size(), 1u);
    struct Probe {
        POINT p;
        tagDlgMouseState expected;
    };
    // With the bar empty, settings spans x 390 to 488 and y 262 to 283. Left and top edges are
    // inside, while x 489, x 389, y 261 and y 284 are outside.
    for (const Probe& probe : {Probe{{520 - 130, 262}, DMS_SETTINGS}, Probe{{520 - 32, 283}, DMS_SETTINGS},
                               Probe{{520 - 31, 270}, DMS_NONE}, Probe{{520 - 131, 270}, DMS_NONE},
                               Probe{{400, 261}, DMS_NONE}, Probe{{400, 284}, DMS_NONE}}) {
        DialogMouseDown(probe.p, &info);
        EXPECT_EQ(info.mouseState, probe.expected) << "case (" << probe.p.x << ", " << probe.p.y << ")";
        // The state is reset by hand, and the capture released, because no mouse-up follows these
        // probes.
        info.mouseState = DMS_NONE;
        ReleaseCapture();
    }
}

// ---- open and save --------------------------------------------------------------------------------

struct FileDialogProbe {
    // Points at the fixture's record so that the fake dialog can see whether the press had ended
    // when it was opened.
    tagDlgInfo* info = nullptr;
    // When this is non-null, its text is copied into the request's file buffer as the chosen path.
    const wchar_t* answer = nullptr; // null: the user cancels
    int calls = 0;
    bool save = false;
    bool pressEnded = false;
    // A copy of the request taken while the dialog is "open". Its pointers are copied too, so the
    // text fields are copied into strings at the same moment.
    OPENFILENAMEW request{};
    std::wstring filter, title, defaultExt, initialPath;
};
FileDialogProbe g_probe;

// Shared body of both fakes: it counts the call, records the request and the press state, and
// returns FALSE to play a cancel or TRUE after writing the answer.
BOOL answer(OPENFILENAMEW* request, bool save) {
    ++g_probe.calls;
    g_probe.save = save;
    g_probe.request = *request;
    g_probe.pressEnded = g_probe.info->mouseState == DMS_NONE && GetCapture() != g_probe.info->editorWindow;
    // The filter holds embedded NULs, so a fixed 36 characters are copied instead of stopping at
    // the first NUL.
    g_probe.filter.assign(request->lpstrFilter, request->lpstrFilter + 36);
    g_probe.title = request->lpstrTitle ? request->lpstrTitle : L"";
    g_probe.defaultExt = request->lpstrDefExt ? request->lpstrDefExt : L"";
    // The file buffer's content at call time is the path the dialog would start with.
    g_probe.initialPath = request->lpstrFile;
    if (!g_probe.answer) return FALSE;
    wcscpy(request->lpstrFile, g_probe.answer);
    return TRUE;
}
BOOL WINAPI fakeOpen(OPENFILENAMEW* request) {
    return answer(request, false);
}
BOOL WINAPI fakeSave(OPENFILENAMEW* request) {
    return answer(request, true);
}

class FileDialogs : public FramePresses {
protected:
    // The library's dialog seams are swapped for the fakes, and TearDown puts back whatever was
    // there, so later tests see the real dialogs again.
    void SetUp() override {
        FramePresses::SetUp();
        seams = Seams();
        ASSERT_NE(seams, nullptr);
        savedOpen = seams->getOpenFileName;
        savedSave = seams->getSaveFileName;
        seams->getOpenFileName = fakeOpen;
        seams->getSaveFileName = fakeSave;
        // The probe is global because the fakes are plain function pointers, so it is reset for
        // each test.
        g_probe = FileDialogProbe{};
        g_probe.info = &info;
    }
    void TearDown() override {
        seams->getOpenFileName = savedOpen;
        seams->getSaveFileName = savedSave;
    }
    ZephCtrlSeams* seams = nullptr;
    BOOL(WINAPI* savedOpen)(OPENFILENAMEW*) = nullptr;
    BOOL(WINAPI* savedSave)(OPENFILENAMEW*) = nullptr;
};

TEST_F(FileDialogs, OpenAndSaveButtonsHandTheChosenPathToTheEditor) {
    struct Case {
        const char* name;
        tagDlgMouseState button;
        UINT message;
        DWORD flags, notFlags;
        const wchar_t* title;
    };
    const Case cases[] = {
        {"open", DMS_OPEN, DLGM_OPENPROGRAM, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR,
         OFN_OVERWRITEPROMPT, L"Open Effect-Program"},
        {"save", DMS_SAVE, DLGM_SAVEPROGRAM,
         OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_OVERWRITEPROMPT, OFN_FILEMUSTEXIST,
         L"Save Effect-Program"},
    };
    for (const Case& c : cases) {
        g_probe.answer = L"C:\\programs\\Slap back.fxp";
        g_probe.calls = 0;
        editor.Clear();
        const POINT p = at(c.button);
        DialogMouseDown(p, &info);
        DialogMouseUp(p, &info);
        ASSERT_EQ(g_probe.calls, 1) << "case " << c.name;
        EXPECT_EQ(g_probe.save, c.button == DMS_SAVE) << "case " << c.name;
        // The dialog runs only after the mouse-up has cleared the press and released the capture.
        EXPECT_TRUE(g_probe.pressEnded) << "case " << c.name << ": the dialog runs after the press has ended";
        const OPENFILENAMEW& r = g_probe.request;
        EXPECT_EQ(r.hwndOwner, editor.hwnd()) << "case " << c.name;
        // Each case checks the flags it must have and one flag it must lack: open needs an
        // existing file and save prompts before overwriting.
        EXPECT_EQ(r.Flags & c.flags, c.flags) << "case " << c.name;
        EXPECT_EQ(r.Flags & c.notFlags, 0u) << "case " << c.name;
        EXPECT_EQ(r.nFilterIndex, 1u) << "case " << c.name;
        EXPECT_EQ(r.nMaxFile, 260u) << "case " << c.name;
        EXPECT_EQ(r.lpstrInitialDir, nullptr) << "case " << c.name;
        EXPECT_EQ(g_probe.initialPath, L"") << "case " << c.name;
        EXPECT_EQ(g_probe.title, c.title) << "case " << c.name;
        EXPECT_EQ(g_probe.defaultExt, L"fxp") << "case " << c.name;
        // The expected filter is the 33 characters of the literal, including its final NUL, plus
        // three more NULs, which makes the 36 that the probe copies.
        EXPECT_EQ(g_probe.filter,
                  std::wstring(L"Effect-Program ( *.fxp )\0*.fxp\0\0", 33) + std::wstring(3, L'\0'))
            << "case " << c.name;
        // On success exactly one message reaches the editor. It carries the chosen path as text
        // and has an lParam of 0.
        ASSERT_EQ(editor.messages.size(), 1u) << "case " << c.name;
        EXPECT_EQ(editor.messages[0].message, c.message) << "case " << c.name;
        EXPECT_EQ(editor.messages[0].text, L"C:\\programs\\Slap back.fxp") << "case " << c.name;
        EXPECT_EQ(editor.messages[0].lParam, 0) << "case " << c.name;

        // Cancelled: nothing is sent.
        g_probe.answer = nullptr;
        editor.Clear();
        // The dialogs are called directly, which also shows they work without any bar press.
        if (c.button == DMS_OPEN)
            DialogOpen(&info);
        else
            DialogSave(&info);
        EXPECT_EQ(g_probe.calls, 2) << "case " << c.name;
        Pump(10);
        EXPECT_TRUE(editor.messages.empty()) << "case " << c.name << " cancelled";
    }
    // Null records must not reach the dialog seam at all, so the call count stays at 2.
    DialogOpen(nullptr);
    DialogSave(nullptr);
    EXPECT_EQ(g_probe.calls, 2);
}

// Runs inside the settings dialog's modal loop. It returns false until the Settings window exists,
// then records whether the press had ended and cancels the dialog.
bool cancelSettingsAfterCheckingThePress(void* context) {
    auto* info = static_cast<tagDlgInfo*>(context);
    HWND dialog = FindThreadWindow(L"Settings");
    if (!dialog) return false;
    g_probe.pressEnded = info->mouseState == DMS_NONE && GetCapture() != info->editorWindow;
    // calls = 1 serves as a flag that the dialog was actually shown.
    g_probe.calls = 1;
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
    return true;
}

TEST_F(FileDialogs, SettingsButtonOpensTheDialogOnlyAfterThePress) {
    const POINT p = at(DMS_SETTINGS);
    DialogMouseDown(p, &info);
    // The callback is queued before the release, and the mouse-up opens the settings dialog. The
    // press must already be over by the time the dialog's window appears.
    RunInModalLoop(cancelSettingsAfterCheckingThePress, &info);
    DialogMouseUp(p, &info);
    EXPECT_EQ(g_probe.calls, 1) << "the settings dialog was shown";
    EXPECT_TRUE(g_probe.pressEnded);
    EXPECT_TRUE(commandsAfter().empty()) << "cancel posts nothing";
}

} // namespace
