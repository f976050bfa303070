// Value logic of the plot: layout, fraction <-> pixel, grid lines, markers (handle points, lines,
// handle shapes, hit test) and the notifications a marker drag sends.
#pragma once

#include <vector>

namespace logic {

struct PlotRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

// Largest marker and grid-line count a plot takes; larger counts are limited to it, negative
// ones are 0.
constexpr int kMaxPlotItems = 256;
int plotItemCount(long long requested);

enum LabelSide { kLabelsLeft = 0, kLabelsRight = 1, kLabelsBoth = 2 };

// Layout from the client size and the size of the text " -80 dB " in the control font.
PlotRect plotLayout(int clientWidth, int clientHeight, int textWidth, int textHeight, int labelSide,
                    int* labelOffset);

// x(p) = left + trunc(width p); y(p) = bottom - trunc(height p), guarded.
int plotX(const PlotRect& r, double p);
int plotY(const PlotRect& r, double p);

// Pointer fractions, not limited to 0..1; false for a plot of zero or negative width (height).
bool plotFractionX(const PlotRect& r, int x, float* xf);
bool plotFractionY(const PlotRect& r, int y, float* yf);

enum MarkerKind {
    kMarkerNone = 0,
    kMarkerVLineTop = 1,
    kMarkerVLineBottom = 2,
    kMarkerVLineFree = 3,
    kMarkerVLineFrom = 4,
    kMarkerHLineLeft = 5,
    kMarkerHLineRight = 6,
    kMarkerHLineFree = 7,
    kMarkerLeft = 8,
    kMarkerRight = 9,
    kMarkerTop = 10,
    kMarkerBottom = 11,
};

struct PlotMarker {
    int kind = kMarkerNone;
    int style = 0;
    float pos = 0.0f;
    float pos2 = 0.0f;
};

// Handle point of a marker; false for kind 0 and unknown kinds.
bool markerHandlePoint(const PlotRect& r, const PlotMarker& m, int* hx, int* hy);

// Red handles (kinds 8-11) rather than cyan ones.
inline bool markerHandleIsRed(int kind) {
    return kind >= kMarkerLeft && kind <= kMarkerBottom;
}

struct MarkerLine {
    int x0, y0, x1, y1;
    bool dotted;
};
// The marker's line; false for kinds without one.
bool markerLine(const PlotRect& r, const PlotMarker& m, MarkerLine* line);

struct Box {
    int left, top, right, bottom; // right and bottom excluded
};
// Filled rectangles of a handle at (hx, hy): the 5x5 square, plus spikes by style.
std::vector<Box> markerHandleBoxes(int style, int hx, int hy);

// Lowest-numbered marker whose 9x9 handle area holds the point, or -1.
int plotHitTest(const PlotRect& r, const std::vector<PlotMarker>& markers, int x, int y);

// Notification a drag of a marker of `kind` sends for the pointer fractions: first `pos`, then
// for kinds 3, 4 and 7 `pos2`.
struct MarkerDragNote {
    bool second; // PTN_MARKERPOS2 rather than PTN_MARKERPOS
    float value;
};
// Returns the number of notes (0..2); nothing for a plot without width or height.
int markerDragNotes(const PlotRect& r, int kind, int x, int y, MarkerDragNote notes[2]);

// Grid line positions on a plot rectangle: vertical x = left + trunc(width p),
// horizontal y = bottom - trunc(height p).
inline int gridLineX(const PlotRect& r, double p) {
    return plotX(r, p);
}
inline int gridLineY(const PlotRect& r, double p) {
    return plotY(r, p);
}

} // namespace logic
