// Value logic of the button and the button row: face area, rows, key moves, row-count bounds.
#pragma once

namespace logic {

// Largest row count a button row takes; larger counts are limited to it, negative ones are 0.
constexpr int kMaxButtonRows = 256;

// Top of the face area: below a 16-pixel caption when the window has text.
inline int buttonFaceTop(bool hasCaption) {
    return hasCaption ? 16 : 0;
}

// Row count as stored: limited to 0..kMaxButtonRows.
int buttonRowCount(long long requested);

// Row under y (24-pixel rows from faceTop), or -1 above the face, below the last row or with
// no rows.
int buttonRowAt(int faceTop, int count, int y);

// Row an Up (-1) or Down (+1) key proposes, or -1 for none: only rows 0..count-1 are proposed.
int buttonRowKeyTarget(int selection, int count, int direction);

// Button state as stored: any nonzero request is 1.
inline int buttonState(long long requested) {
    return requested != 0 ? 1 : 0;
}

} // namespace logic
