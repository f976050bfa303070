// What the processor offers beyond the x86-64 baseline the pack is built for, for block routines
// that keep a wider form of their inner loop beside the baseline one (a function built with
// a target attribute of target.h). Looked up once; the answer never changes while running.
#pragma once

// True when the processor and the system support AVX.
inline bool CpuHasAvx() {
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = [] {
        __builtin_cpu_init(); // a DLL's code may run before the processor's features are read
        return __builtin_cpu_supports("avx") != 0;
    }();
    return has;
#else
    return false;
#endif
}

// True when the processor and the system support AVX-512 F and VL.
inline bool CpuHasAvx512() {
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512vl") != 0;
    }();
    return has;
#else
    return false;
#endif
}

// True when the processor and the system support AVX2.
inline bool CpuHasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
#else
    return false;
#endif
}
