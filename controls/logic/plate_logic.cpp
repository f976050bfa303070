/*
 * Lays out the plate's face, maps pointer positions to its box and spin-arrow zones, and places
 * the in-place edit, all from the geometry plateGeometry builds. SpinRepeat separately follows one
 * held arrow through press, tick, pointerOver and release.
 */
#include "plate_logic.h"

namespace logic {

PlateGeometry plateGeometry(int width, int height, bool hasCaption, bool spinArrows) {
    PlateGeometry g;
    g.top = hasCaption ? 16 : 0;
    g.bottom = height;
    g.right = width;
    g.spinArrows = spinArrows;
    // Height 40 with a caption: (40 - 16 - 2) / 2 = 11, the side of each arrow square.
    g.spinWidth = spinArrows ? (g.bottom - g.top - 2) / 2 : 0;
    return g;
}

int plateHitZone(const PlateGeometry& g, int x, int y) {
    // The two bottom rows and the rightmost column belong to no zone.
    if (y < g.top || y >= g.bottom - 2 || x < 0) return kPlateNone;
    if (g.spinArrows && g.spinWidth > 0) {
        const int spinLeft = g.right - 1 - g.spinWidth;
        if (x >= spinLeft && x < g.right - 1) return y < g.top + g.spinWidth ? kPlateUp : kPlateDown;
        return x < spinLeft ? kPlateBox : kPlateNone;
    }
    return x < g.right - 1 ? kPlateBox : kPlateNone;
}

EditRect plateEditRect(const PlateGeometry& g, bool hasPrefix, int prefixWidth, int suffixWidth) {
    EditRect r;
    r.left = 1;
    // Height 40 with a caption: (24 + 2) / 2 = 13, so the edit ends at width - 14.
    r.right = g.spinArrows ? g.right - (g.bottom - g.top + 2) / 2 - 1 : g.right - 1;
    if (hasPrefix) r.left = prefixWidth + 1;
    r.right -= suffixWidth;
    r.top = g.top + 1;
    r.bottom = g.bottom - 3;
    return r;
}

void SpinRepeat::press(int direction) {
    m_active = true;
    m_repeated = false;
    m_over = true;
    m_direction = direction;
}

bool SpinRepeat::tick(int* direction) {
    if (!m_active) return false;
    // Set even while the pointer is off the arrow, so a release after any tick never steps.
    m_repeated = true;
    if (!m_over) return false;
    *direction = m_direction;
    return true;
}

bool SpinRepeat::release(bool overArrow, int* direction) {
    if (!m_active) return false;
    m_active = false;
    if (m_repeated || !overArrow) return false;
    *direction = m_direction;
    return true;
}

} // namespace logic
