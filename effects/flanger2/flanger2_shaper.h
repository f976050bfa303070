// The power shaper eight lanes at a time, for the second flanger's AVX-512 stereo loop: tables
// filled by the same steps as PowerShaper's and the same operations on each lane, so each lane
// gets exactly what PowerShaper gives it (lanes outside its tables' exponents included, which go
// through PowerShaper itself). Only in files built with -ffp-contract=off, so that no multiply
// and add are fused.
#pragma once

#include <immintrin.h>

#include "fast_exp2.h"
#include "fast_log2.h"
#include "power_shaper.h"
#include "simd/target.h"

class EightLaneShaper {
public:
    EightLaneShaper() { setExponent(1.0); }

    void setExponent(double e) {
        m_e = e;
        m_half = 0.5 * e * (e - 1.0);
        for (int k = 0; k < PowerShaper::kExponents; ++k)
            m_scale[k] = FastExp2(e * (k + PowerShaper::kLowestExponent));
        for (int j = 0; j < PowerShaper::kBins; ++j) {
            const double c = 1.0 + (j + 0.5) / PowerShaper::kBins;
            m_centre[j] = FastExp2(e * FastLog2(c));
        }
    }

    // All eight lanes of `y`; `shaper` has the same exponent. Only where the processor has
    // AVX-512 F and VL.
    ZEPH_TARGET_AVX512 __m512d operator()(const PowerShaper& shaper, __m512d y) const {
        const __m512i bits = _mm512_castpd_si512(y);
        const __m512i magnitude = _mm512_and_si512(bits, _mm512_set1_epi64(0x7FFFFFFFFFFFFFFFll));
        const __m512i k = _mm512_sub_epi64(_mm512_srli_epi64(magnitude, 52),
                                           _mm512_set1_epi64(1023 + PowerShaper::kLowestExponent));
        if (_mm512_cmpge_epu64_mask(k, _mm512_set1_epi64(PowerShaper::kExponents)) != 0) {
            alignas(64) double lanes[8];
            _mm512_store_pd(lanes, y);
            for (double& lane : lanes)
                lane = shaper(lane);
            return _mm512_load_pd(lanes);
        }
        const __m512i bin = _mm512_and_si512(_mm512_srli_epi64(magnitude, kBinShift),
                                             _mm512_set1_epi64(PowerShaper::kBins - 1));
        const __m512d m = _mm512_castsi512_pd(
            _mm512_or_si512(_mm512_and_si512(magnitude, _mm512_set1_epi64(0x000FFFFFFFFFFFFFll)),
                            _mm512_set1_epi64(0x3FF0000000000000ll)));
        const __m512d one = _mm512_set1_pd(1.0);
        // The bin's centre c = 1 + (j + 1/2) / 256 has the top mantissa bits of m and the next one
        // set; 1 / c is what the table holds, the division being correctly rounded.
        const __m512d c = _mm512_castsi512_pd(
            _mm512_or_si512(_mm512_and_si512(_mm512_castpd_si512(m), _mm512_set1_epi64(-(1ll << kBinShift))),
                            _mm512_set1_epi64(1ll << (kBinShift - 1))));
        const __m512d r = _mm512_sub_pd(_mm512_mul_pd(m, _mm512_div_pd(one, c)), one);
        const __m512d series = _mm512_add_pd(
            one,
            _mm512_mul_pd(r, _mm512_add_pd(_mm512_set1_pd(m_e), _mm512_mul_pd(r, _mm512_set1_pd(m_half)))));
        // The powers of two for 2^-31 to 2^0 from four registers' worth of the table, others by
        // a gather.
        const __m512i w = _mm512_sub_epi64(k, _mm512_set1_epi64(kWindowLow));
        __m512d power;
        if (_mm512_cmpge_epu64_mask(w, _mm512_set1_epi64(32)) == 0) {
            const double* window = m_scale + kWindowLow;
            const __m512d low =
                _mm512_permutex2var_pd(_mm512_loadu_pd(window), w, _mm512_loadu_pd(window + 8));
            const __m512d high =
                _mm512_permutex2var_pd(_mm512_loadu_pd(window + 16), w, _mm512_loadu_pd(window + 24));
            power = _mm512_mask_blend_pd(_mm512_test_epi64_mask(w, _mm512_set1_epi64(16)), low, high);
        } else {
            power = _mm512_i64gather_pd(k, m_scale, 8);
        }
        const __m512d scale = _mm512_mul_pd(power, _mm512_i64gather_pd(bin, m_centre, 8));
        const __m512d p = _mm512_mul_pd(scale, series);
        return _mm512_castsi512_pd(_mm512_or_si512(
            _mm512_castpd_si512(p),
            _mm512_and_si512(bits, _mm512_set1_epi64(static_cast<long long>(0x8000000000000000ull)))));
    }

private:
    static constexpr int kWindowLow = -31 - PowerShaper::kLowestExponent;
    static constexpr int kBinShift = 52 - PowerShaper::kMantissaBits;
    double m_e = 1.0;
    double m_half = 0.0;
    double m_scale[PowerShaper::kExponents];
    double m_centre[PowerShaper::kBins];
};
