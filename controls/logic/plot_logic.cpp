/*
 * Maps between plot fractions and pixels inside the rectangle plotLayout leaves around the labels.
 * It then derives each marker's handle, line, handle shape, hit area and drag notifications from
 * its kind. plotX and plotY underlie handles and lines, and plotHitTest goes through
 * markerHandlePoint. Kinds 1 to 11 have handles and drag notes, only kinds 1 to 7 have lines, and
 * kind 0 or an unknown kind falls to each switch's default.
 */
#include "plot_logic.h"

#include "numeric.h"

namespace logic {

int plotItemCount(long long requested) {
    if (requested < 0) return 0;
    // E.g. 1000 gives 256 and -5 gives 0.
    return requested > kMaxPlotItems ? kMaxPlotItems : static_cast<int>(requested);
}

PlotRect plotLayout(int clientWidth, int clientHeight, int textWidth, int textHeight, int labelSide,
                    int* labelOffset) {
    PlotRect r;
    // Half a text height pads the top and any side without labels.
    const int half = textHeight / 2;
    *labelOffset = half;
    r.top = half;
    r.left = labelSide == kLabelsLeft || labelSide == kLabelsBoth ? textWidth : half;
    r.right =
        labelSide == kLabelsRight || labelSide == kLabelsBoth ? clientWidth - textWidth : clientWidth - half;
    // Leaves a text height plus 3 rows below the plot.
    r.bottom = clientHeight - textHeight - 3;
    return r;
}

int plotX(const PlotRect& r, double p) {
    // Width 200, p 0.25 gives left + 50; truncClamped turns a non-finite p into 0 or a bounded
    // offset.
    return r.left + truncClamped(double(r.width()) * p);
}
int plotY(const PlotRect& r, double p) {
    // Fractions grow upward: p 0 is the bottom row, p 1 the top.
    return r.bottom - truncClamped(double(r.height()) * p);
}

bool plotFractionX(const PlotRect& r, int x, float* xf) {
    if (r.width() <= 0) return false;
    *xf = static_cast<float>(double(x - r.left) / r.width());
    return true;
}

bool plotFractionY(const PlotRect& r, int y, float* yf) {
    if (r.height() <= 0) return false;
    *yf = static_cast<float>(double(r.bottom - y) / r.height());
    return true;
}

bool markerHandlePoint(const PlotRect& r, const PlotMarker& m, int* hx, int* hy) {
    switch (m.kind) {
    // For vertical kinds pos is the x fraction and pos2 the y fraction; horizontal kinds swap
    // them.
    case kMarkerVLineTop:
    case kMarkerTop:
        *hx = plotX(r, m.pos), *hy = r.top;
        return true;
    case kMarkerVLineBottom:
    case kMarkerBottom:
        *hx = plotX(r, m.pos), *hy = r.bottom;
        return true;
    case kMarkerVLineFree:
    case kMarkerVLineFrom:
        *hx = plotX(r, m.pos), *hy = plotY(r, m.pos2);
        return true;
    case kMarkerHLineLeft:
    case kMarkerLeft:
        *hx = r.left, *hy = plotY(r, m.pos);
        return true;
    case kMarkerHLineRight:
    case kMarkerRight:
        *hx = r.right, *hy = plotY(r, m.pos);
        return true;
    case kMarkerHLineFree:
        *hx = plotX(r, m.pos2), *hy = plotY(r, m.pos);
        return true;
    default:
        return false;
    }
}

bool markerLine(const PlotRect& r, const PlotMarker& m, MarkerLine* line) {
    const int x = plotX(r, m.pos);
    const int y = plotY(r, m.pos);
    switch (m.kind) {
    case kMarkerVLineTop:
    case kMarkerVLineBottom:
        *line = {x, r.top, x, r.bottom, true};
        return true;
    case kMarkerVLineFree:
        *line = {x, r.top, x, r.bottom, false};
        return true;
    case kMarkerVLineFrom:
        *line = {x, plotY(r, m.pos2), x, r.bottom, false};
        return true;
    case kMarkerHLineLeft:
    case kMarkerHLineRight:
        *line = {r.left, y, r.right, y, true};
        return true;
    case kMarkerHLineFree:
        *line = {r.left, y, r.right, y, false};
        return true;
    default:
        return false;
    }
}

std::vector<Box> markerHandleBoxes(int style, int hx, int hy) {
    // Ends are excluded, so the square spans hx - 2..hx + 2.
    std::vector<Box> boxes{{hx - 2, hy - 2, hx + 3, hy + 3}};
    // Style 1 adds vertical spikes, 2 horizontal ones, 3 both; other styles get the square alone.
    if (style == 1 || style == 3) {
        boxes.push_back({hx - 1, hy - 3, hx + 2, hy + 4}); // 3x7
        boxes.push_back({hx, hy - 4, hx + 1, hy + 5});     // 1x9
    }
    if (style == 2 || style == 3) {
        boxes.push_back({hx - 3, hy - 1, hx + 4, hy + 2}); // 7x3
        boxes.push_back({hx - 4, hy, hx + 5, hy + 1});     // 9x1
    }
    return boxes;
}

int plotHitTest(const PlotRect& r, const std::vector<PlotMarker>& markers, int x, int y) {
    for (size_t i = 0; i < markers.size(); ++i) {
        int hx, hy;
        if (!markerHandlePoint(r, markers[i], &hx, &hy)) continue;
        // The area hx - 4..hx + 4 covers the longest 9-pixel spike; returning at the first match
        // lets lower-numbered markers win where handles overlap.
        if (x >= hx - 4 && x < hx + 5 && y >= hy - 4 && y < hy + 5) return static_cast<int>(i);
    }
    return -1;
}

int markerDragNotes(const PlotRect& r, int kind, int x, int y, MarkerDragNote notes[2]) {
    float xf, yf;
    // Both fractions must exist even for kinds that report only one.
    if (!plotFractionX(r, x, &xf) || !plotFractionY(r, y, &yf)) return 0;
    switch (kind) {
    case kMarkerVLineTop:
    case kMarkerVLineBottom:
    case kMarkerTop:
    case kMarkerBottom:
        notes[0] = {false, xf};
        return 1;
    case kMarkerVLineFree:
    case kMarkerVLineFrom:
        notes[0] = {false, xf};
        notes[1] = {true, yf};
        return 2;
    case kMarkerHLineLeft:
    case kMarkerHLineRight:
    case kMarkerLeft:
    case kMarkerRight:
        notes[0] = {false, yf};
        return 1;
    case kMarkerHLineFree:
        // Matches the handle at (pos2, pos): pos carries y, pos2 carries x.
        notes[0] = {false, yf};
        notes[1] = {true, xf};
        return 2;
    default:
        return 0;
    }
}

} // namespace logic
