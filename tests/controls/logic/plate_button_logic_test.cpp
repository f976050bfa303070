/*
 * Checks plate and button layout arithmetic without any window. It covers where a plate's caption,
 * value box and two spin arrows lie, and where its edit box goes beside a prefix and a suffix. It
 * also covers how the spin auto-repeat state steps on clicks and timer ticks, and how button rows
 * are counted, found under the pointer and moved by keys. The SpinRepeat cases run in sequence on
 * one object, so each press starts from the state the previous release left.
 */
#include <gtest/gtest.h>

#include "button_logic.h"
#include "plate_logic.h"

using namespace logic;

TEST(PlateLogic, ZonesFromTheFaceArea) {
    // 80 x 40 with a caption: face 16..40, d = (40 - 16 - 2) / 2 = 11, spin column 68..79.
    const PlateGeometry g = plateGeometry(80, 40, true, true);
    // From the cases, the arrows take x 68 to 78, with upper rows 16 to 26 and lower rows 27 to
    // 37. Row 38 and column 79 fall outside both arrows, and x 67 is still box.
    EXPECT_EQ(g.spinWidth, 11);
    struct Case {
        const char* name;
        int x, y, zone;
    } cases[] = {
        {"caption", 10, 15, kPlateNone},         {"box", 0, 16, kPlateBox},
        {"box right edge", 67, 30, kPlateBox},   {"upper arrow", 68, 16, kPlateUp},
        {"upper arrow end", 78, 26, kPlateUp},   {"lower arrow", 78, 27, kPlateDown},
        {"lower arrow end", 70, 37, kPlateDown}, {"below face", 70, 38, kPlateNone},
        {"right column", 79, 20, kPlateNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plateHitZone(g, c.x, c.y), c.zone) << "case " << c.name;
    const PlateGeometry noSpin = plateGeometry(80, 40, false, false);
    // Without a caption or spin arrows, the whole control is box, even at row 0.
    EXPECT_EQ(plateHitZone(noSpin, 75, 0), kPlateBox) << "case no spin arrows";
}

TEST(PlateLogic, EditRectLeavesRoomForPrefixAndSuffix) {
    const PlateGeometry g = plateGeometry(80, 40, true, true);
    // "%s Hz": from the left edge to the suffix's width before the spin column.
    EditRect r = plateEditRect(g, false, 0, 13);
    EXPECT_EQ(r.left, 1);
    // (40 - 16 + 2) / 2 = 13, so the right edge is 80 - 13 - 1 - 13 = 53.
    EXPECT_EQ(r.right, 80 - (40 - 16 + 2) / 2 - 1 - 13);
    EXPECT_EQ(r.top, 17);
    EXPECT_EQ(r.bottom, 37);
    r = plateEditRect(g, true, 20, 0);
    EXPECT_EQ(r.left, 21);
    r = plateEditRect(plateGeometry(80, 40, false, false), false, 0, 0);
    EXPECT_EQ(r.right, 79);
}

TEST(PlateLogic, SpinRepeatStepsOnceOnAClickAndPerTickWhenHeld) {
    SpinRepeat s;
    int dir = -1;
    // press takes the arrow's direction. A release over the arrow with no tick in between reports
    // exactly one step in that direction.
    s.press(1);
    EXPECT_TRUE(s.release(true, &dir)) << "case short click";
    EXPECT_EQ(dir, 1);

    // press(0) is the lower arrow. Each tick while held and over the arrow gives a step, and a
    // release after any tick gives none.
    s.press(0);
    int steps = 0;
    for (int t = 0; t < 3; ++t)
        steps += s.tick(&dir) ? 1 : 0;
    EXPECT_EQ(steps, 3) << "case held three ticks";
    EXPECT_EQ(dir, 0);
    EXPECT_FALSE(s.release(true, &dir)) << "case no step at release after ticks";

    // pointerOver(false) pauses the ticks without ending the press, and pointerOver(true) resumes
    // them.
    s.press(1);
    s.pointerOver(false);
    EXPECT_FALSE(s.tick(&dir)) << "case pointer off the arrow";
    s.pointerOver(true);
    EXPECT_TRUE(s.tick(&dir)) << "case pointer back";
    s.release(true, &dir);

    s.press(1);
    EXPECT_FALSE(s.release(false, &dir)) << "case released off the arrow";
    EXPECT_FALSE(s.tick(&dir)) << "case tick after release";
}

TEST(ButtonLogic, RowsCountsAndKeys) {
    // Counts below 0 become 0, and counts beyond kMaxButtonRows are held there.
    EXPECT_EQ(buttonRowCount(-3), 0);
    EXPECT_EQ(buttonRowCount(5), 5);
    EXPECT_EQ(buttonRowCount(1LL << 40), kMaxButtonRows);
    struct Case {
        const char* name;
        int faceTop, count, y, row;
    } cases[] = {
        {"first row", 16, 3, 16, 0},     {"row 1 end", 16, 3, 16 + 47, 1},
        {"last row", 16, 3, 16 + 71, 2}, {"below the last row", 16, 3, 16 + 72, -1},
        {"caption", 16, 3, 15, -1},      {"no rows", 0, 0, 0, -1},
    };
    // Rows are 24 pixels tall from faceTop: row 1 ends at 16 + 47, and three rows end at 16 + 71.
    // Anything above faceTop or below the last row gives -1.
    for (const Case& c : cases)
        EXPECT_EQ(buttonRowAt(c.faceTop, c.count, c.y), c.row) << "case " << c.name;
    // A key move that would leave 0..count-1, or that starts outside that range, gives -1.
    EXPECT_EQ(buttonRowKeyTarget(0, 3, -1), -1) << "case up from the first";
    EXPECT_EQ(buttonRowKeyTarget(2, 3, +1), -1) << "case down from the last";
    EXPECT_EQ(buttonRowKeyTarget(1, 3, +1), 2);
    EXPECT_EQ(buttonRowKeyTarget(7, 3, -1), -1) << "case selection out of range";
    // Any nonzero state reads as 1.
    EXPECT_EQ(buttonState(5), 1);
    EXPECT_EQ(buttonState(0), 0);
}
