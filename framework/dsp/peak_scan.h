// The largest magnitudes of a block of interleaved frames, the scan behind every level meter.
#pragma once

// The largest magnitudes of a block's input and output, left and right (mono: both the one
// channel), from 0; NaN samples count for nothing. What a block routine that measures while it
// runs hands the meters.
struct BlockPeaks {
    float inLeft, inRight, outLeft, outRight;
};

// Running peaks: *left and *right become the largest of themselves and the magnitudes of the
// frames' first two channels (one channel: both take its samples). A NaN sample changes nothing,
// and neither may start as NaN; with nonFiniteAsZero a NaN or an infinity counts as 0 (a block as
// a routine that reads them as silence sees it). The result is the same to the bit as a scalar
// walk in frame order (the maximum of magnitudes does not depend on the order); runs four, eight
// or sixteen samples a step.
void ScanPeaks(const float* samples, int frames, int channels, float* left, float* right,
               bool nonFiniteAsZero = false);
// As ScanPeaks, by the form that takes `width` samples a step: 4 (the baseline), 8 (AVX2) or 16
// (AVX-512).
// False, with nothing done, where the processor has no such form.
bool ScanPeaksOfWidth(int width, const float* samples, int frames, int channels, float* left, float* right,
                      bool nonFiniteAsZero = false);
