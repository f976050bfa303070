/*
 * Checks the plot's geometry without a window: where the plot rectangle sits for each label side,
 * where each marker kind puts its handle and line, and which boxes each handle style draws. It
 * also checks which marker a press hits and what fractions a drag reports. rect and marker build
 * the inputs field by field. Positions are fractions of the rectangle, x from the left and y up
 * from the bottom, so 0.25 across a 200-wide rectangle that starts at 40 is x 90.
 */
#include <gtest/gtest.h>

#include <limits>

#include "plot_logic.h"

using namespace logic;

namespace {

PlotRect rect(int l, int t, int r, int b) {
    PlotRect p;
    p.left = l, p.top = t, p.right = r, p.bottom = b;
    return p;
}

PlotMarker marker(int kind, float pos, float pos2 = 0.0f, int style = 0) {
    PlotMarker m;
    m.kind = kind, m.pos = pos, m.pos2 = pos2, m.style = style;
    return m;
}

} // namespace

TEST(PlotLogic, LayoutBySide) {
    int offset = 0;
    // A label height of 16 gives an offset of 8. The offset serves as the top margin and as the
    // margin on any side without labels. The bottom leaves the label height plus 3: 200 - 16 - 3 =
    // 181.
    PlotRect r = plotLayout(300, 200, 50, 16, kLabelsLeft, &offset);
    EXPECT_EQ(offset, 8);
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.top, 8);
    EXPECT_EQ(r.right, 292);
    EXPECT_EQ(r.bottom, 200 - 16 - 3);
    r = plotLayout(300, 200, 50, 16, kLabelsRight, &offset);
    EXPECT_EQ(r.left, 8);
    EXPECT_EQ(r.right, 250);
    r = plotLayout(300, 200, 50, 16, kLabelsBoth, &offset);
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.right, 250);
}

TEST(PlotLogic, HandlePointsAndLinesOfEveryKind) {
    const PlotRect r = rect(40, 8, 240, 108); // 200 x 100
    const float p = 0.25f, p2 = 0.5f;
    // With p = 0.25 and p2 = 0.5 on the 200 by 100 rectangle at (40, 8): x = 90, y = 83, x2 = 140
    // and y2 = 58.
    const int x = 40 + 50, y = 108 - 25, x2 = 40 + 100, y2 = 108 - 50;
    struct Case {
        int kind;
        int hx, hy;
        bool line;
        MarkerLine expected;
    } cases[] = {
        {kMarkerVLineTop, x, 8, true, {x, 8, x, 108, true}},
        {kMarkerVLineBottom, x, 108, true, {x, 8, x, 108, true}},
        {kMarkerVLineFree, x, y2, true, {x, 8, x, 108, false}},
        {kMarkerVLineFrom, x, y2, true, {x, y2, x, 108, false}},
        {kMarkerHLineLeft, 40, y, true, {40, y, 240, y, true}},
        {kMarkerHLineRight, 240, y, true, {40, y, 240, y, true}},
        {kMarkerHLineFree, x2, y, true, {40, y, 240, y, false}},
        {kMarkerLeft, 40, y, false, {}},
        {kMarkerRight, 240, y, false, {}},
        {kMarkerTop, x, 8, false, {}},
        {kMarkerBottom, x, 108, false, {}},
    };
    for (const Case& c : cases) {
        int hx = -1, hy = -1;
        ASSERT_TRUE(markerHandlePoint(r, marker(c.kind, p, p2), &hx, &hy)) << "case kind " << c.kind;
        EXPECT_EQ(hx, c.hx) << "case kind " << c.kind;
        EXPECT_EQ(hy, c.hy) << "case kind " << c.kind;
        MarkerLine line{};
        // markerLine returns false for the four edge kinds, which have a handle but no line. Their
        // expected line is left empty and is not compared.
        EXPECT_EQ(markerLine(r, marker(c.kind, p, p2), &line), c.line) << "case kind " << c.kind;
        if (c.line) {
            EXPECT_EQ(line.x0, c.expected.x0) << "case kind " << c.kind;
            EXPECT_EQ(line.y0, c.expected.y0) << "case kind " << c.kind;
            EXPECT_EQ(line.x1, c.expected.x1) << "case kind " << c.kind;
            EXPECT_EQ(line.y1, c.expected.y1) << "case kind " << c.kind;
            EXPECT_EQ(line.dotted, c.expected.dotted) << "case kind " << c.kind;
        }
        // Handles are red exactly for kinds 8 and up.
        EXPECT_EQ(markerHandleIsRed(c.kind), c.kind >= 8) << "case kind " << c.kind;
    }
    int hx, hy;
    // kMarkerNone and the unknown kind 12 have no handle point.
    EXPECT_FALSE(markerHandlePoint(r, marker(kMarkerNone, p), &hx, &hy));
    EXPECT_FALSE(markerHandlePoint(r, marker(12, p), &hx, &hy)) << "case unknown kind";
}

TEST(PlotLogic, HandleShapesByStyle) {
    EXPECT_EQ(markerHandleBoxes(0, 10, 10).size(), 1u);
    EXPECT_EQ(markerHandleBoxes(7, 10, 10).size(), 1u) << "case other style";
    // Style 1 gives a 5-wide box centred on x 10 (8 to 13), plus two upright boxes 3 wide and 7
    // and 9 tall. Style 2 lays those two on their side. Style 3 gives five boxes, and styles 0 and
    // 7 give one.
    const auto v = markerHandleBoxes(1, 10, 10);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].left, 8);
    EXPECT_EQ(v[0].right, 13);
    EXPECT_EQ(v[1].bottom - v[1].top, 7);
    EXPECT_EQ(v[1].right - v[1].left, 3);
    EXPECT_EQ(v[2].bottom - v[2].top, 9);
    const auto h = markerHandleBoxes(2, 10, 10);
    EXPECT_EQ(h[1].right - h[1].left, 7);
    EXPECT_EQ(h[2].right - h[2].left, 9);
    EXPECT_EQ(markerHandleBoxes(3, 10, 10).size(), 5u);
}

TEST(PlotLogic, HitTestTakesTheLowestIndexAndSkipsKindNone) {
    const PlotRect r = rect(40, 8, 240, 108);
    std::vector<PlotMarker> m = {marker(kMarkerNone, 0.5f), marker(kMarkerTop, 0.5f),
                                 marker(kMarkerVLineTop, 0.51f)};
    // Marker 1 at 0.5 is x 140, and marker 2 at 0.51 lies a pixel or two to its right. Marker 0 is
    // also at 140 but has kind none and is skipped. A press hits within 4 pixels each way, so x
    // 145 reaches only marker 2 and x 135 misses both.
    EXPECT_EQ(plotHitTest(r, m, 140, 8), 1) << "case overlapping handles";
    EXPECT_EQ(plotHitTest(r, m, 140 + 5, 8), 2) << "case only the second";
    EXPECT_EQ(plotHitTest(r, m, 140 - 4, 8 - 4), 1) << "case area corner";
    EXPECT_EQ(plotHitTest(r, m, 140 - 5, 8), -1) << "case left of the area";
    EXPECT_EQ(plotHitTest(r, m, 140, 8 + 5), -1) << "case below the area";
}

TEST(PlotLogic, DragNotesByKind) {
    const PlotRect r = rect(40, 8, 240, 108);
    // Fractions are not held to 0..1: (340 - 40) / 200 = 1.5 and (108 - 118) / 100 = -0.1.
    const int x = 40 + 300, y = 108 + 10; // beyond the right and bottom edges
    const float xf = 1.5f, yf = -0.1f;
    struct Case {
        int kind, count;
        float first, second;
    } cases[] = {
        {1, 1, xf, 0}, {2, 1, xf, 0}, {10, 1, xf, 0}, {11, 1, xf, 0}, {3, 2, xf, yf}, {4, 2, xf, yf},
        {5, 1, yf, 0}, {6, 1, yf, 0}, {8, 1, yf, 0},  {9, 1, yf, 0},  {7, 2, yf, xf}, {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        MarkerDragNote n[2];
        // The cases expect one x note for kinds 1, 2, 10 and 11, x then y for 3 and 4, one y note
        // for 5, 6, 8 and 9, y then x for 7, and none for 0. Only a second note carries the second
        // flag.
        ASSERT_EQ(markerDragNotes(r, c.kind, x, y, n), c.count) << "case kind " << c.kind;
        if (c.count > 0) {
            EXPECT_FALSE(n[0].second);
            EXPECT_FLOAT_EQ(n[0].value, c.first) << "case kind " << c.kind;
        }
        if (c.count > 1) {
            EXPECT_TRUE(n[1].second);
            EXPECT_FLOAT_EQ(n[1].value, c.second) << "case kind " << c.kind;
        }
    }
    MarkerDragNote n[2];
    // A rectangle with no width, or with its bottom above its top, yields no notes at all.
    EXPECT_EQ(markerDragNotes(rect(40, 8, 40, 108), 1, 50, 50, n), 0) << "case zero width";
    EXPECT_EQ(markerDragNotes(rect(40, 108, 240, 8), 5, 50, 50, n), 0) << "case negative height";
}

TEST(PlotLogic, OddPositionsAndCounts) {
    const PlotRect r = rect(40, 8, 240, 108);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN maps to the left edge, and a huge fraction must come out far inside int range.
    EXPECT_EQ(plotX(r, nan), 40);
    EXPECT_LT(plotX(r, 1e30), 1 << 25);
    EXPECT_GT(plotY(r, 1e30), -(1 << 25));
    // Negative counts give 0, and 2^33 is held at kMaxPlotItems.
    EXPECT_EQ(plotItemCount(-1), 0);
    EXPECT_EQ(plotItemCount(1LL << 33), kMaxPlotItems);
}
