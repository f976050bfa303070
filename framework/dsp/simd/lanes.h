// The lane types of the block routines' wide code: GCC/Clang vector extensions of floats and
// doubles, the masks their compares give, and the same types by element and count for code
// templated on its width. Operators work lane by lane with the rounding of the one-lane code, so
// a kernel written on them gives what its plain loop gives, lane for lane. Passed by value only in
// functions inlined into the build that carries their target attribute (vector_kernel.h).
#pragma once

#include "vector_kernel.h"

using Float2 = float __attribute__((vector_size(8)));
using Float4 = float __attribute__((vector_size(16)));
using Float8 = float __attribute__((vector_size(32)));
using Float16 = float __attribute__((vector_size(64)));
using Double2 = double __attribute__((vector_size(16)));
using Double4 = double __attribute__((vector_size(32)));
using Double8 = double __attribute__((vector_size(64)));

// The result of a lane-wise compare of V: all ones where it holds, 0 elsewhere, in integers of the
// lanes' size; also the lanes' bits (reinterpret_cast between the two).
template <class V> using MaskOf = decltype(V{} < V{});
using Float2Mask = MaskOf<Float2>;
using Float4Mask = MaskOf<Float4>;
using Float8Mask = MaskOf<Float8>;
using Float16Mask = MaskOf<Float16>;
using Double2Mask = MaskOf<Double2>;
using Double4Mask = MaskOf<Double4>;
using Double8Mask = MaskOf<Double8>;

namespace simd_detail {
template <class T, int N> struct VectorOf;
template <> struct VectorOf<float, 2> { using Type = Float2; };
template <> struct VectorOf<float, 4> { using Type = Float4; };
template <> struct VectorOf<float, 8> { using Type = Float8; };
template <> struct VectorOf<float, 16> { using Type = Float16; };
template <> struct VectorOf<double, 2> { using Type = Double2; };
template <> struct VectorOf<double, 4> { using Type = Double4; };
template <> struct VectorOf<double, 8> { using Type = Double8; };
} // namespace simd_detail

// N lanes of T (float: 2, 4, 8, 16; double: 2, 4, 8), for kernels templated on their width.
template <class T, int N> using Vector = typename simd_detail::VectorOf<T, N>::Type;
// The number of lanes of V.
template <class V> constexpr int kLanesOf = static_cast<int>(sizeof(V) / sizeof(V{}[0]));

// The lane-wise larger (b > a ? b : a) of v's two halves, halved again down to four lanes: lane j
// of the result is the largest of v's lanes at positions j mod 4. Lanes that are never NaN give the
// same as a walk over them one by one in any order. Kept in registers: a walk through memory lane
// by lane stalls on each load, longer than a block of 64 frames takes to process.
template <class V> inline __attribute__((always_inline)) Float4 LargestOfEachFour(V v) {
    if constexpr (kLanesOf<V> == 4) {
        return v;
    } else {
        using Half = Vector<float, kLanesOf<V> / 2>;
        Half low, high;
        __builtin_memcpy(&low, &v, sizeof low);
        __builtin_memcpy(&high, reinterpret_cast<const char*>(&v) + sizeof low, sizeof high);
        return LargestOfEachFour(high > low ? high : low);
    }
}
