/*
 * Turns requested counts, pointer heights and Up/Down keys into button-row indexes, with -1 for no
 * row; for example faceTop 16 and y 63 give (63-16)/24 = row 1.
 */
#include "button_logic.h"

namespace logic {

int buttonRowCount(long long requested) {
    if (requested < 0) return 0;
    return requested > kMaxButtonRows ? kMaxButtonRows : static_cast<int>(requested);
}

int buttonRowAt(int faceTop, int count, int y) {
    if (y < faceTop) return -1;
    const int row = (y - faceTop) / 24;
    return row < count ? row : -1;
}

int buttonRowKeyTarget(int selection, int count, int direction) {
    const long long target = static_cast<long long>(selection) + direction;
    return target >= 0 && target < count ? static_cast<int>(target) : -1;
}

} // namespace logic
