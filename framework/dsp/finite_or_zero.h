// The reading of float input that a block routine does when it takes NaN and infinities as
// silence itself, as the filter's zeroed copy of such a block would give them.
#pragma once

#include <cstdint>
#include <cstring>

// Such a routine is the first to read a block, which usually comes straight from memory: it asks
// for each line this many samples (4 KB) ahead, so that the line arrives before it is needed. A
// prefetch never faults, also past the block.
constexpr int kInputPrefetchSamples = 1024;

// x, or 0 where x is NaN or an infinity (its exponent bits all ones).
inline float FiniteOrZero(float x) {
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return (bits & 0x7F800000u) == 0x7F800000u ? 0.0f : x;
}

// The same for each lane of a vector, given as its floats' bits (a GCC vector of 32-bit
// integers); inlined into every build that calls it.
template <class Bits> inline __attribute__((always_inline)) Bits FiniteOrZeroBits(Bits bits) {
    return bits & ((bits & 0x7F800000) != 0x7F800000);
}
