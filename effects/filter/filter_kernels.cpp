// The four-lane designs run the two-lane forms' templates on DoubleQuad inside functions built for
// AVX2, which inline them whole (flatten); the tangent's rational takes its lanes by value, so the
// compilers note that such a call would change the ABI without AVX, which no call here does.
#include "simd/vector_kernel.h"
#include "filter_kernels.h"

#include <cstring>

#include <immintrin.h>

#include "fast_exp2_pair.h"
#include "simd/target.h"

namespace {

// Two updates of both channels: the sections' coefficients of updates u and u + 1 side by side.
struct SectionQuad {
    DoubleQuad b0, b1, b2, a1, a2;
};

ZEPH_TARGET_AVX2 inline void StoreHalves(const SectionQuad& q, BiquadSectionPair* lo, BiquadSectionPair* hi) {
    const DoubleQuad* field[5] = {&q.b0, &q.b1, &q.b2, &q.a1, &q.a2};
    DoublePair* low[5] = {&lo->b0, &lo->b1, &lo->b2, &lo->a1, &lo->a2};
    DoublePair* high[5] = {&hi->b0, &hi->b1, &hi->b2, &hi->a1, &hi->a2};
    for (int k = 0; k < 5; ++k) {
        *low[k] = _mm256_castpd256_pd128(*field[k]);
        *high[k] = _mm256_extractf128_pd(*field[k], 1);
    }
}

// The factors and the designs of processModulated for `pairs` pairs of updates: the exponents of
// updates u and u + 1 (both channels each) side by side through FastExp2 and DesignLowHighFolded,
// as the two-lane stages take them. A one-section design leaves table[u][1] as it is (the frame
// loop reads it only with two sections).
template <bool Low, int Poles>
ZEPH_TARGET_AVX2 __attribute__((flatten)) void
DesignPairs(const FilterSettings& st, bool moveF, bool moveQ, const DoublePair* frequencyExponent,
            const DoublePair* qExponent, int pairs, BiquadSectionPair (*table)[2]) {
    const double limit = filter::FrequencyLimit(st.mode, st.sampleRateHz);
    const double angle = filter::kExactPi / st.sampleRateHz;
    const DoubleQuad f0 = DoubleQuad{} + st.frequencyHz, q0 = DoubleQuad{} + st.q;
    for (int p = 0; p < pairs; ++p) {
        DoubleQuad ef, eq;
        std::memcpy(&ef, frequencyExponent + 2 * p, sizeof ef);
        std::memcpy(&eq, qExponent + 2 * p, sizeof eq);
        const DoubleQuad f = moveF ? st.frequencyHz * FastExp2(2.0 * ef) : f0;
        const DoubleQuad q = moveQ ? st.q * FastExp2(2.0 * eq) : q0;
        SectionQuad out[2];
        filter::DesignLowHighFolded<Low, Poles>(f, q, limit, angle, st.wetGain, out);
        StoreHalves(out[0], &table[2 * p][0], &table[2 * p + 1][0]);
        if (Poles >= 2) StoreHalves(out[1], &table[2 * p][1], &table[2 * p + 1][1]);
    }
}

} // namespace

namespace filter {

int DesignWide(const FilterSettings& st, bool moveF, bool moveQ, const DoublePair* frequencyExponent,
               const DoublePair* qExponent, int updates, BiquadSectionPair (*table)[2]) {
    const int pairs = updates / 2;
    using Design = void (*)(const FilterSettings&, bool, bool, const DoublePair*, const DoublePair*, int,
                            BiquadSectionPair(*)[2]);
    static constexpr Design kForms[8] = {
        DesignPairs<true, 0>,  DesignPairs<true, 1>,  DesignPairs<true, 2>,  DesignPairs<true, 3>,
        DesignPairs<false, 0>, DesignPairs<false, 1>, DesignPairs<false, 2>, DesignPairs<false, 3>,
    };
    const Design design = kForms[filter::LowHighForm(st)];
    design(st, moveF, moveQ, frequencyExponent, qExponent, pairs, table);
    return 2 * pairs;
}

} // namespace filter
