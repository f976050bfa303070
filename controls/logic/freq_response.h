// The frequency-response plot's curve and grids: the magnitude of a cascade of second-order
// sections on a logarithmic axis from 20 Hz to 20 kHz and a dB axis.
//
// A section is five doubles b0, b1, b2, a1, a2 for the recursion
//   y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] + a1 y[n-1] + a2 y[n-2],
// so H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 - a1 z^-1 - a2 z^-2): a1 and a2 carry the sign with
// which they are added. The effects keep their sections in exactly this layout.
#pragma once

#include <string>
#include <vector>

#include "plot_logic.h"

namespace logic {

struct BiquadCoefficients {
    double b0, b1, b2, a1, a2;
};
static_assert(sizeof(BiquadCoefficients) == 5 * sizeof(double), "five doubles, no padding");

// Reads a section from a record of five doubles owned by someone else.
BiquadCoefficients readSection(const void* record);

// y of a column that has no point (its magnitude is not a number): the curve breaks there.
constexpr int kNoPoint = -0x7fffffff - 1;

// Frequency of column i of a plot W columns wide: 20 * 10^(3 i / W) Hz.
double columnFrequencyHz(int column, int width);

// |H(e^jw)| of one section at w (radians per sample), in double precision.
double sectionMagnitude(const BiquadCoefficients& s, double omega);

struct FreqCurveParams {
    double sampleRateHz = 44100.0;
    double topDb = 20.0;
    double rangeDb = 80.0;
    double offset = 0.0; // added to the linear magnitude
};

// Computes one y per column 0..W (W = r.width()) into `y`. Sections that are null are skipped.
// Returns false and leaves `y` alone when nothing can be drawn: no sections, no first section,
// W or the height below 1, a sample rate or a dB range not above 0 or not finite.
// At or above half the sample rate a column lies at bottom + 1; a magnitude plus offset of 0 or
// less lies at bottom + 1 too; a column whose magnitude is not finite (a pole on the unit
// circle, odd coefficients) has no point.
bool computeFreqCurve(const PlotRect& r, const void* const* sections, int sectionCount,
                      const FreqCurveParams& params, std::vector<int>* y);

// The ten vertical lines of the frequency axis.
struct FreqGridLine {
    int x;
    const char* label;
};
std::vector<FreqGridLine> freqGridLines(const PlotRect& r);

// The horizontal dB lines: n = trunc(rangeDb) / 20, bounded by the plot height.
struct DbGridLine {
    int y;
    std::string label; // " %d dB " of trunc(topDb) - 20 k
};
std::vector<DbGridLine> dbGridLines(const PlotRect& r, double topDb, double rangeDb);

} // namespace logic
