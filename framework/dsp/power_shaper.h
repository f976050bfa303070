// A power-law waveshaper, sign(y) |y|^e, for an exponent set once per coefficient renewal and a
// call per sample without a library call: |y| = 2^k m with m in 1..2 splits into 2^(e k) (a table
// over k) times c^e (a table over the top eight bits of the mantissa, c the centre of the bin)
// times (m / c)^e = (1 + r)^e with |r| <= 1/512, by its series to r^2. Relative error below 1e-9;
// exponents k outside -128..127 go through FastExp2(e FastLog2(|y|)) instead. Magnitudes below the
// smallest normal double give 0. setExponent fills the tables (384 powers of two): no allocation,
// callable on the streaming thread.
#pragma once

#include <cstdint>
#include <cstring>

#include "fast_exp2.h"
#include "fast_pow.h"

class PowerShaper {
public:
    static constexpr int kMantissaBits = 8;
    static constexpr int kBins = 1 << kMantissaBits;
    static constexpr int kLowestExponent = -128;
    static constexpr int kExponents = 256;

    PowerShaper() { setExponent(1.0); }

    double exponent() const { return m_e; }
    void setExponent(double e) {
        m_e = e;
        m_half = 0.5 * e * (e - 1.0);
        for (int k = 0; k < kExponents; ++k)
            m_scale[k] = FastExp2(e * (k + kLowestExponent));
        for (int j = 0; j < kBins; ++j) {
            const double c = 1.0 + (j + 0.5) / kBins;
            m_centre[j] = FastExp2(e * FastLog2(c));
            m_inverse[j] = 1.0 / c;
        }
    }

    double operator()(double y) const {
        uint64_t bits;
        std::memcpy(&bits, &y, sizeof bits);
        const uint64_t magnitude = bits & 0x7FFFFFFFFFFFFFFFull;
        const int k = static_cast<int>(magnitude >> 52) - 1023;
        if (static_cast<unsigned>(k - kLowestExponent) >= static_cast<unsigned>(kExponents))
            return SignedPower(y, m_e);
        const int j = static_cast<int>((magnitude >> (52 - kMantissaBits)) & (kBins - 1));
        uint64_t mantissaBits = (magnitude & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull;
        double m;
        std::memcpy(&m, &mantissaBits, sizeof m);
        const double r = m * m_inverse[j] - 1.0;
        const double p = m_scale[k - kLowestExponent] * m_centre[j] * (1.0 + r * (m_e + r * m_half));
        // y's sign onto the positive power, without a branch on it (noise flips it at random).
        uint64_t out;
        std::memcpy(&out, &p, sizeof out);
        out |= bits & 0x8000000000000000ull;
        double z;
        std::memcpy(&z, &out, sizeof z);
        return z;
    }

private:
    double m_e = 1.0;
    double m_half = 0.0; // e (e - 1) / 2
    double m_scale[kExponents];
    double m_centre[kBins];
    double m_inverse[kBins];
};
