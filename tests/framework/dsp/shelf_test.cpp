// The shelving designs against the magnitude of their analog prototypes at the prewarped
// frequency, over a table of corners, gains and factors.
#include <gtest/gtest.h>

#include <cmath>

#include "shelf.h"

namespace {

const double kPi = 3.14159265358979323846;

struct ShelfCase {
    double fs, corner, gain, a;
};

// clang-format off
const ShelfCase kCases[] = {
    // fs,     corner, gain,   a
    {44100,    6000,   1.0,    1.25},
    {44100,    3000,   0.3,    3.0},
    {8000,     3800,   0.5,    10.0},
    {192000,   50,     -0.97,  1.6},
    {384000,   8000,   0.01,   1.0},
};
// clang-format on

double warped(double f, double corner, double fs) {
    return std::tan(kPi * f / fs) / std::tan(kPi * corner / fs);
}

} // namespace

TEST(Shelf, MagnitudesFollowTheAnalogPrototypes) {
    for (const ShelfCase& c : kCases) {
        const BiquadSection high = DesignHighShelf(c.corner, c.fs, c.gain, c.a);
        const BiquadSection low = DesignLowShelf(c.corner, c.fs, c.a);
        for (double frac : {0.0, 0.001, 0.03, 0.1, 0.25, 0.4, 0.49}) {
            const double f = frac * c.fs;
            const double w4 = std::pow(warped(f, c.corner, c.fs), 4);
            const double highRef = c.gain * c.gain * (1.0 + w4) / (1.0 + c.a * c.a * w4);
            const double lowRef = (1.0 + w4) / (c.a * c.a + w4);
            EXPECT_NEAR(std::norm(BiquadResponse(high, f, c.fs)), highRef, 1e-9 * (1.0 + highRef))
                << "case high fs " << c.fs << " corner " << c.corner << " f " << f;
            EXPECT_NEAR(std::norm(BiquadResponse(low, f, c.fs)), lowRef, 1e-9)
                << "case low fs " << c.fs << " corner " << c.corner << " f " << f;
        }
        // DC and Nyquist exactly as the shelves promise.
        EXPECT_NEAR(std::abs(BiquadResponse(high, 0.0, c.fs)), std::fabs(c.gain), 1e-9);
        EXPECT_NEAR(std::abs(BiquadResponse(high, c.fs / 2, c.fs)), std::fabs(c.gain) / c.a, 1e-9);
        EXPECT_NEAR(std::abs(BiquadResponse(low, 0.0, c.fs)), 1.0 / c.a, 1e-9);
        EXPECT_NEAR(std::abs(BiquadResponse(low, c.fs / 2, c.fs)), 1.0, 1e-9);
    }
}
