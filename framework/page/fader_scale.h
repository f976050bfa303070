// Fader positions from a parameter row's mapping: the position of a display value, and the scale
// marks of a time fader at 1, 2 and 5 of each decade. Plain C++ (no Win32), so the positions can
// be checked without a window.
#pragma once

#include <vector>

#include "param_mapping.h"

// The fader position (stored value) of display value `display` through the row's mapping, as the
// row's parser stores a typed value.
inline float FaderPosition(const ParamRow& row, double display) {
    return StoredFromDisplay(row, display);
}

// The marks of an exponential row (a * b^x, a and a * b at 1, 2 or 5 of a decade): the positions of
// every 1, 2 and 5 of each decade from a to a * b, lowest first, but the mark at `defaultPosition`,
// where the fader draws its default lines instead. Empty for any other mapping.
std::vector<float> DecadeMarks(const ParamRow& row, float defaultPosition);
