/*
 * Turns a continuous parameter row's mapping into a fader set-up. Level rows get steps scaled to
 * the stored range and percentage rows get fixed fractions. Any other row gives false and leaves
 * `setup` untouched.
 */
#include "row_faders.h"

#include <cmath>

#include "fader_scale.h"

bool RowFaderSetup(const ParamRow& row, int id, HalfDbStep halfDb, FaderSetup* setup) {
    if (row.kind != ParamKind::Continuous) return false;
    const bool centred = row.mapping == ParamMapping::Centred;
    if (centred && row.a == 30.0) {
        // Steps in stored units: a display span over the range a.
        const float threeDb = static_cast<float>(3.0 / row.a);
        // With a = 30, the large step is 3/30 = 0.1 and the small one 0.5/30 = 1/60. Above moves
        // that one float upward.
        float halfDbStep = static_cast<float>(0.5 / row.a);
        if (halfDb == HalfDbStep::Above) halfDbStep = std::nextafter(halfDbStep, 1.0f);
        *setup = {id, FaderPosition(row, 0.0), threeDb, halfDbStep, threeDb, L"%s dB"};
        return true;
    }
    if (row.mapping == ParamMapping::Percent || (centred && row.a == 200.0)) {
        *setup = {id, FaderPosition(row, centred ? 0.0 : 50.0), 0.1f, 0.02f, 0.1f, L"%s %%"};
        return true;
    }
    return false;
}
