// The filter's wide build of the modulated designs (filter_kernels.cpp): two updates of both
// channels at once in AVX2 registers, each lane what the two-lane designs of filter_derive.h give
// it, to the bit.
#pragma once

#include "biquad_pair.h"
#include "double_pair.h"
#include "filter_derive.h"

namespace filter {

// The designs of `updates` updates of a modulated run into table[u] (sections 0 and 1 of both
// channels, lane by lane), the factors 4^e of the frequency and of Q from the exponents of each
// update (for a destination that moves), as FilterDsp's two-lane stages give them; a one-section
// design leaves table[u][1] as it is. Designs all but an odd one at the end and returns how many
// it designed. Only where the processor has AVX2.
int DesignWide(const FilterSettings& st, bool moveF, bool moveQ, const DoublePair* frequencyExponent,
               const DoublePair* qExponent, int updates, BiquadSectionPair (*table)[2]);

} // namespace filter
