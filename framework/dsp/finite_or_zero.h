// The reading of float input that a block routine does when it takes NaN and infinities as
// silence itself, as the filter's zeroed copy of such a block would give them.
#pragma once

#include <cstdint>
#include <cstring>

// x, or 0 where x is NaN or an infinity (its exponent bits all ones).
inline float FiniteOrZero(float x) {
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return (bits & 0x7F800000u) == 0x7F800000u ? 0.0f : x;
}
