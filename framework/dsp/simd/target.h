// The target attribute of each instruction set a block routine has a build for beyond the x86-64
// baseline, one spelling each, and the inlining its kernels' steps ask for. A function that
// carries one runs only where MachineSimdLevel() (simd_level.h) reaches its level; the steps it
// calls are ZEPH_SIMD_INLINE so they are built with its instruction set.
//
// None of them lets a multiply and an add fuse: every effect's DSP is built without contraction
// (zeph_add_effect_dsp), so each build rounds as the baseline does.
#pragma once

#define ZEPH_TARGET_AVX __attribute__((target("avx")))
#define ZEPH_TARGET_AVX2 __attribute__((target("avx2")))
// F and VL: the 512-bit operations and their 128- and 256-bit forms with mask registers.
#define ZEPH_TARGET_AVX512 __attribute__((target("avx512f,avx512vl")))
// The same for code that wants AVX-512's thirty-two registers, not its width: GCC keeps the vectors
// to 256 bits, which no processor slows its clock for (Clang does so unasked).
#if defined(__clang__)
#define ZEPH_TARGET_AVX512_YMM ZEPH_TARGET_AVX512
#else
#define ZEPH_TARGET_AVX512_YMM __attribute__((target("avx512f,avx512vl,prefer-vector-width=256")))
#endif

#define ZEPH_SIMD_INLINE inline __attribute__((always_inline))
