// A power-law waveshaper, sign(y) |y|^e, for an exponent set once per coefficient renewal and a
// call per sample without a library call: |y| = 2^k m with m in 1..2 splits into 2^(e k) (a table
// over k) times c^e (a table over the top eight bits of the mantissa, c the centre of the bin)
// times (m / c)^e = (1 + r)^e with |r| <= 1/512, by its series to r^2. Relative error below 1e-9;
// exponents k outside -128..127 go through FastExp2(e FastLog2(|y|)) instead. Magnitudes below the
// smallest normal double give 0. setExponent fills the tables (384 powers of two): no allocation,
// callable on the streaming thread. The two-lane form (SSE2) and the four-lane form (AVX2, for
// callers built for it) give each lane exactly what the one-value form gives.
#pragma once

#include <cstdint>
#include <cstring>

#include <emmintrin.h>
#include <immintrin.h>

#include "fast_exp2.h"
#include "fast_pow.h"
#include "simd/target.h"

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
            m_pairs[j][0] = m_centre[j];
            m_pairs[j][1] = m_inverse[j];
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

    // Both lanes of `y`.
    __m128d operator()(__m128d y) const {
        const __m128i bits = _mm_castpd_si128(y);
        const __m128i magnitude = _mm_and_si128(bits, _mm_set1_epi64x(0x7FFFFFFFFFFFFFFFll));
        const __m128i biased = _mm_srli_epi64(magnitude, 52);
        const int k0 = static_cast<int>(_mm_cvtsi128_si64(biased)) - 1023 - kLowestExponent;
        const int k1 =
            static_cast<int>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(biased, biased))) - 1023 - kLowestExponent;
        if (static_cast<unsigned>(k0) >= static_cast<unsigned>(kExponents) ||
            static_cast<unsigned>(k1) >= static_cast<unsigned>(kExponents)) {
            double lanes[2];
            _mm_storeu_pd(lanes, y);
            return _mm_set_pd((*this)(lanes[1]), (*this)(lanes[0]));
        }
        const __m128i bin = _mm_srli_epi64(magnitude, 52 - kMantissaBits);
        const int j0 = static_cast<int>(_mm_cvtsi128_si64(bin)) & (kBins - 1);
        const int j1 = static_cast<int>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(bin, bin))) & (kBins - 1);
        const __m128d m =
            _mm_castsi128_pd(_mm_or_si128(_mm_and_si128(magnitude, _mm_set1_epi64x(0x000FFFFFFFFFFFFFll)),
                                          _mm_set1_epi64x(0x3FF0000000000000ll)));
        const __m128d one = _mm_set1_pd(1.0);
        const __m128d r = _mm_sub_pd(_mm_mul_pd(m, _mm_set_pd(m_inverse[j1], m_inverse[j0])), one);
        const __m128d series =
            _mm_add_pd(one, _mm_mul_pd(r, _mm_add_pd(_mm_set1_pd(m_e), _mm_mul_pd(r, _mm_set1_pd(m_half)))));
        const __m128d scale =
            _mm_mul_pd(_mm_set_pd(m_scale[k1], m_scale[k0]), _mm_set_pd(m_centre[j1], m_centre[j0]));
        const __m128d p = _mm_mul_pd(scale, series);
        const __m128d sign = _mm_castsi128_pd(
            _mm_and_si128(bits, _mm_set1_epi64x(static_cast<long long>(0x8000000000000000ull))));
        return _mm_or_pd(p, sign);
    }

    // All four lanes of `y`; only where the processor has AVX2.
    ZEPH_TARGET_AVX2 __m256d operator()(__m256d y) const {
        const __m256i bits = _mm256_castpd_si256(y);
        const __m256i magnitude = _mm256_and_si256(bits, _mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFll));
        const __m256i k =
            _mm256_sub_epi64(_mm256_srli_epi64(magnitude, 52), _mm256_set1_epi64x(1023 + kLowestExponent));
        const __m256i outside = _mm256_or_si256(_mm256_cmpgt_epi64(k, _mm256_set1_epi64x(kExponents - 1)),
                                                _mm256_cmpgt_epi64(_mm256_setzero_si256(), k));
        if (!_mm256_testz_si256(outside, outside)) {
            double lanes[4];
            _mm256_storeu_pd(lanes, y);
            return _mm256_set_pd((*this)(lanes[3]), (*this)(lanes[2]), (*this)(lanes[1]), (*this)(lanes[0]));
        }
        const __m256i bin =
            _mm256_and_si256(_mm256_srli_epi64(magnitude, 52 - kMantissaBits), _mm256_set1_epi64x(kBins - 1));
        const __m256d m = _mm256_castsi256_pd(
            _mm256_or_si256(_mm256_and_si256(magnitude, _mm256_set1_epi64x(0x000FFFFFFFFFFFFFll)),
                            _mm256_set1_epi64x(0x3FF0000000000000ll)));
        const __m256d one = _mm256_set1_pd(1.0);
        // Each lane's centre and inverse side by side, one load a lane, in place of two gathers.
        alignas(32) long long bins[4];
        _mm256_store_si256(reinterpret_cast<__m256i*>(bins), bin);
        const __m128d p0 = _mm_loadu_pd(m_pairs[bins[0]]), p1 = _mm_loadu_pd(m_pairs[bins[1]]);
        const __m128d p2 = _mm_loadu_pd(m_pairs[bins[2]]), p3 = _mm_loadu_pd(m_pairs[bins[3]]);
        const __m256d centre = _mm256_set_m128d(_mm_unpacklo_pd(p2, p3), _mm_unpacklo_pd(p0, p1));
        const __m256d inverse = _mm256_set_m128d(_mm_unpackhi_pd(p2, p3), _mm_unpackhi_pd(p0, p1));
        const __m256d r = _mm256_sub_pd(_mm256_mul_pd(m, inverse), one);
        const __m256d series = _mm256_add_pd(
            one,
            _mm256_mul_pd(r, _mm256_add_pd(_mm256_set1_pd(m_e), _mm256_mul_pd(r, _mm256_set1_pd(m_half)))));
        const __m256d scale = _mm256_mul_pd(_mm256_i64gather_pd(m_scale, k, 8), centre);
        const __m256d p = _mm256_mul_pd(scale, series);
        const __m256d sign = _mm256_castsi256_pd(
            _mm256_and_si256(bits, _mm256_set1_epi64x(static_cast<long long>(0x8000000000000000ull))));
        return _mm256_or_pd(p, sign);
    }

private:
    double m_e = 1.0;
    double m_half = 0.0; // e (e - 1) / 2
    double m_scale[kExponents];
    double m_centre[kBins];
    double m_inverse[kBins];
    alignas(16) double m_pairs[kBins][2]; // centre and inverse of each bin, for the four-lane form
};
