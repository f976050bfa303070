// Conversion between 16-bit PCM and 32-bit float (full scale 1.0), the check for NaN and infinity
// in float input, and the denormal guard the streaming thread holds around the effect's block
// routine. No allocation; any thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dsp/finite_or_zero.h" // HoldsNonFinite, the check of a block

// x / 32768.
void Int16ToFloat(const int16_t* in, float* out, size_t count);
// x * 32768, clamped to -32768..32767 in float (NaN becomes 0), then truncated toward zero.
void FloatToInt16(const float* in, int16_t* out, size_t count);

// Copies the samples, with every NaN and infinity turned into 0.
void CopyFinite(const float* in, float* out, size_t count);

// Sets flush-to-zero and denormals-are-zero in MXCSR for its lifetime and restores the caller's
// MXCSR afterwards.
class DenormalGuard {
public:
    DenormalGuard();
    ~DenormalGuard();
    DenormalGuard(const DenormalGuard&) = delete;
    DenormalGuard& operator=(const DenormalGuard&) = delete;

private:
    unsigned m_saved;
};
