// Value logic of the plate: zones, the in-place edit's extent and the spin arrows' auto-repeat.
#pragma once

#include "fader_logic.h" // EditRect

namespace logic {

enum PlateZone { kPlateNone = 0, kPlateBox = 1, kPlateUp = 3, kPlateDown = 4 };

struct PlateGeometry {
    int top = 0, bottom = 0, right = 0; // face area: below a 16-pixel caption when there is one
    int spinWidth = 0;                  // d = (bottom - top - 2) / 2; 0 without spin arrows
    bool spinArrows = true;
};

PlateGeometry plateGeometry(int width, int height, bool hasCaption, bool spinArrows);

// Zone under (x, y) of an enabled plate.
int plateHitZone(const PlateGeometry& g, int x, int y);

// The edit's rectangle; prefixWidth / suffixWidth as for the fader (0 when the part is empty).
EditRect plateEditRect(const PlateGeometry& g, bool hasPrefix, int prefixWidth, int suffixWidth);

// Auto-repeat of a held spin arrow: a short click steps once on release; holding steps once per
// timer tick from the first tick on, and not again at release; ticks while the pointer is off the
// arrow step nothing.
class SpinRepeat {
public:
    // Press on an arrow: direction 1 upper, 0 lower.
    void press(int direction);
    // Timer tick: true with the direction to step.
    bool tick(int* direction);
    void pointerOver(bool overArrow) { m_over = overArrow; }
    // Release: true with the direction for a click released over the arrow before the first tick.
    bool release(bool overArrow, int* direction);
    bool active() const { return m_active; }

private:
    bool m_active = false;
    bool m_repeated = false;
    bool m_over = false;
    int m_direction = 0;
};

} // namespace logic
