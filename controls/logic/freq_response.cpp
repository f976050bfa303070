/*
 * Turns a cascade of second-order sections into one pixel row per plot column, and lays out the
 * frequency and dB grid lines. computeFreqCurve checks its inputs and copies each non-null section
 * with readSection. For each column it takes the frequency from columnFrequencyHz, multiplies the
 * sectionMagnitude of every section, and maps the result in dB onto the plot's rows. freqGridLines
 * uses the same logarithmic axis: a line lies at the column whose columnFrequencyHz is its
 * frequency.
 */
#include "freq_response.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "numeric.h"

namespace logic {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

BiquadCoefficients readSection(const void* record) {
    BiquadCoefficients s;
    // Copying the bytes means the record need not be aligned or typed as BiquadCoefficients; the
    // header's static_assert guarantees the five packed doubles.
    std::memcpy(&s, record, sizeof s);
    return s;
}

double columnFrequencyHz(int column, int width) {
    // For width 300, column 100 gives 20 * 10^1 = 200 Hz and column 300 gives 20000 Hz.
    return 20.0 * std::pow(10.0, 3.0 * column / width);
}

double sectionMagnitude(const BiquadCoefficients& s, double omega) {
    const double c1 = std::cos(omega), s1 = std::sin(omega);
    const double c2 = std::cos(2.0 * omega), s2 = std::sin(2.0 * omega);
    // H(e^jw) with e^-jw = cos w - j sin w: the numerator b0 + b1 e^-jw + b2 e^-j2w and the
    // denominator 1 - a1 e^-jw - a2 e^-j2w, split into real and imaginary parts.
    const double nr = s.b0 + s.b1 * c1 + s.b2 * c2;
    const double ni = -(s.b1 * s1 + s.b2 * s2);
    const double dr = 1.0 - s.a1 * c1 - s.a2 * c2;
    const double di = s.a1 * s1 + s.a2 * s2;
    return std::hypot(nr, ni) / std::hypot(dr, di);
}

bool computeFreqCurve(const PlotRect& r, const void* const* sections, int sectionCount,
                      const FreqCurveParams& params, std::vector<int>* y) {
    const int width = r.width();
    const int height = r.height();
    // Later null sections are skipped, but the first must exist.
    if (!sections || sectionCount < 1 || !sections[0]) return false;
    if (width < 1 || height < 1) return false;
    if (!(params.sampleRateHz > 0.0) || !std::isfinite(params.sampleRateHz)) return false;
    if (!(params.rangeDb > 0.0) || !std::isfinite(params.rangeDb)) return false;
    if (!std::isfinite(params.topDb) || !std::isfinite(params.offset)) return false;

    std::vector<BiquadCoefficients> cascade;
    cascade.reserve(sectionCount);
    for (int j = 0; j < sectionCount; ++j)
        if (sections[j]) cascade.push_back(readSection(sections[j]));

    // 2 pi as its single-precision value, as the curve has always been drawn.
    const double twoPi = static_cast<double>(static_cast<float>(2.0 * kPi));
    const double nyquist = params.sampleRateHz / 2.0;
    // W + 1 entries, for columns 0..W inclusive, all preset to bottom + 1 so that columns skipped
    // below stay on that row.
    y->assign(width + 1, r.bottom + 1);
    for (int i = 0; i <= width; ++i) {
        const double f = columnFrequencyHz(i, width);
        // At 32000 Hz the Nyquist frequency is 16000 Hz; on a plot 300 wide, columns 291..300
        // (about 16.3 to 20 kHz) keep bottom + 1.
        if (!(f < nyquist)) continue; // at the bottom edge + 1
        const double omega = twoPi * f / params.sampleRateHz;
        double magnitude = 1.0;
        for (const BiquadCoefficients& s : cascade)
            magnitude *= sectionMagnitude(s, omega);
        magnitude += params.offset;
        if (!std::isfinite(magnitude)) {
            (*y)[i] = kNoPoint;
            continue;
        }
        if (magnitude <= 0.0) continue; // log of zero: the bottom edge + 1
        const double db = 20.0 * std::log10(magnitude);
        // topDb 20, rangeDb 80, height 160, magnitude 1: db 0, rows = 20 / 80 * 160 = 40, y = top
        // + 41; truncInRange keeps y within top + 1..bottom + 1.
        const double rows = (params.topDb - db) / params.rangeDb * height;
        (*y)[i] = r.top + truncInRange(rows, 0, height) + 1;
    }
    return true;
}

std::vector<FreqGridLine> freqGridLines(const PlotRect& r) {
    static const struct {
        double hz;
        const char* label;
    } kLines[] = {{20, "20"},   {50, "50"},   {100, "100"}, {200, "200"},   {500, "500"},
                  {1000, "1k"}, {2000, "2k"}, {5000, "5k"}, {10000, "10k"}, {20000, "20k"}};
    std::vector<FreqGridLine> lines;
    for (const auto& l : kLines)
        lines.push_back({r.left + truncClamped(std::log10(0.05 * l.hz) * r.width() / 3.0), l.label});
    return lines;
}

std::vector<DbGridLine> dbGridLines(const PlotRect& r, double topDb, double rangeDb) {
    std::vector<DbGridLine> lines;
    const int height = r.height();
    if (height < 1) return lines;
    // rangeDb 80 and topDb 20 give 4 lines labelled 20, 0, -20, -40 at top + height * k / 4; k
    // stops before n, so none lies on the bottom edge.
    long long n = truncClamped(rangeDb) / 20;
    if (n > height) n = height; // one line per pixel at most
    const long long top = truncClamped(topDb);
    for (long long k = 0; k < n; ++k) {
        char label[32];
        std::snprintf(label, sizeof label, " %lld dB ", top - 20 * k);
        lines.push_back({static_cast<int>(r.top + height * k / n), label});
    }
    return lines;
}

} // namespace logic
