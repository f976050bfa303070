// The all-pass diffuser: its impulse response against the closed form and a flat spectrum.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "schroeder_allpass.h"

TEST(SchroederAllpass, ImpulseResponseIsTheClosedFormAndItsSpectrumIsFlat) {
    const double kPi = 3.14159265358979323846;
    struct Case {
        int length;
        double c;
    } cases[] = {{1, 0.2}, {5, 0.7}, {243, 0.45}};
    for (const Case& t : cases) {
        DelayLine line;
        ASSERT_TRUE(line.allocate(t.length));
        const AllpassCoefficients k = MakeAllpass(t.c);
        // The case runs 160 round trips of the line. For c = 0.7 the last tap is about 0.51 ·
        // 0.7^158, far below the 1e-7 tolerance, so the truncated response is enough for the
        // spectrum check.
        const int n = t.length * 160;
        std::vector<double> h(n);
        for (int i = 0; i < n; ++i) {
            h[i] = ProcessAllpass(k, line, i == 0 ? 1.0 : 0.0);
            line.advance();
        }
        // h[0] = -c, h[mL] = (1 - c^2) c^(m-1), zero elsewhere (the line holds floats).
        for (int i = 0; i < n; ++i) {
            double ref = 0.0;
            // For example, with L = 5 and c = 0.7: h[0] = -0.7, h[5] = 0.51, h[10] = 0.357, h[15]
            // = 0.2499.
            if (i == 0)
                ref = -t.c;
            else if (i % t.length == 0)
                ref = (1.0 - t.c * t.c) * std::pow(t.c, i / t.length - 1);
            ASSERT_NEAR(h[i], ref, 1e-7) << "case L " << t.length << " frame " << i;
        }
        // An all-pass has unit magnitude at every frequency, so 64 bins from 0 up to just below
        // Nyquist (w = π·bin/64) check the DFT of h against 1.
        for (int bin = 0; bin < 64; ++bin) {
            const double w = kPi * bin / 64.0;
            std::complex<double> sum = 0.0;
            for (int i = 0; i < n; ++i)
                if (h[i] != 0.0) sum += h[i] * std::polar(1.0, -w * i);
            EXPECT_NEAR(std::abs(sum), 1.0, 1e-6) << "case L " << t.length << " bin " << bin;
        }
    }
}
