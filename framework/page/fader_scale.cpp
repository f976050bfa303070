/*
 * Places fader scale marks at every 1, 2 and 5 of each decade within an exponential row's display
 * range, except at the default position.
 */
#include "fader_scale.h"

#include <cmath>

std::vector<float> DecadeMarks(const ParamRow& row, float defaultPosition) {
    std::vector<float> marks;
    if (row.mapping != ParamMapping::Exponential || !(row.a > 0.0) || !(row.b > 1.0)) return marks;
    const double lowest = row.a, highest = row.a * row.b;
    // A relative margin keeps the ends, whose decimal values need not be exact in binary.
    const double margin = 1e-9;
    // The first decade is the power of ten at or below a. For a = 0.2 the loop starts at 0.1, and
    // that 0.1 is skipped as below range.
    for (double decade = std::pow(10.0, std::floor(std::log10(lowest))); decade <= highest * (1.0 + margin);
         decade *= 10.0) {
        for (double step : {1.0, 2.0, 5.0}) {
            const double value = step * decade;
            if (value < lowest * (1.0 - margin) || value > highest * (1.0 + margin)) continue;
            const float position = FaderPosition(row, value);
            if (position != defaultPosition) marks.push_back(position);
        }
    }
    return marks;
}
