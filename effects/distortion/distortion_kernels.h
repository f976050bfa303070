// The distortion's shaping of a block on one curve without transition ranges (distortion_kernels.cpp).
#pragma once

#include "distortion_dsp.h"
#include "simd/simd_level.h"

// ShapeSingle on `count` samples of `channels` interleaved channels (1 or 2); with `peaks`, the
// largest input and output magnitudes of each channel in peaks[0..1] and peaks[2..3] (a mono
// block's in both). A NaN or infinite sample reads as 0.
using ShapeRoutine = void (*)(const distortion::SingleCurve&, const float* in, float* out, int count,
                              int channels, float* peaks);

// The shaping built for `level` (UsableSimdLevel): four samples a step for the baseline and AVX,
// eight for AVX2, sixteen for AVX-512; each gives the same samples and peaks to the bit.
ShapeRoutine ShapeRoutineOf(SimdLevel level);
