// The instruction sets a block routine may have a build for, and the width hook of the DSP concept
// (dsp_effect.h) that chooses among them.
//
// A DSP with wide code gives
//   void limitSimd(SimdLevel widest)
// From the next process call on (and across prepare and reset) it runs the widest of its builds
// up to both `widest` and MachineSimdLevel(); SimdLevel::Baseline runs the plain loop of its
// <name>_dsp.cpp. Every build gives the baseline's output to the bit, which one generic test holds
// over every plug-in; the hook exists for that test and the benchmarks. No allocation; streaming
// thread or before prepare. A new DSP runs the machine's widest build.
#pragma once

#include <initializer_list>

#include "cpu_features.h"

// Narrowest first; each level's processors have the ones before it.
enum class SimdLevel : int {
    Baseline, // x86-64: SSE2
    Avx,      // 256-bit floating point
    Avx2,     // and 256-bit integers
    Avx512,   // AVX-512 F and VL
};

constexpr SimdLevel kSimdLevels[] = {SimdLevel::Baseline, SimdLevel::Avx, SimdLevel::Avx2, SimdLevel::Avx512};

// The widest level the processor and the system offer; looked up once.
inline SimdLevel MachineSimdLevel() {
    static const SimdLevel level = CpuHasAvx512() && CpuHasAvx2() ? SimdLevel::Avx512
                                   : CpuHasAvx2()                 ? SimdLevel::Avx2
                                   : CpuHasAvx()                  ? SimdLevel::Avx
                                                                  : SimdLevel::Baseline;
    return level;
}

// The level a routine limited to `widest` runs at on this machine.
inline SimdLevel UsableSimdLevel(SimdLevel widest) {
    const SimdLevel machine = MachineSimdLevel();
    return widest < machine ? widest : machine;
}

// The widest of a routine's builds (their levels, the baseline among them) that runs where it is
// limited to `widest`: a level the routine has no build for runs the build below it.
inline SimdLevel WidestBuild(SimdLevel widest, std::initializer_list<SimdLevel> builds) {
    const SimdLevel usable = UsableSimdLevel(widest);
    SimdLevel chosen = SimdLevel::Baseline;
    for (SimdLevel build : builds)
        if (build <= usable && build > chosen) chosen = build;
    return chosen;
}

// A short name for messages: "baseline", "AVX", "AVX2", "AVX-512".
inline const char* SimdLevelName(SimdLevel level) {
    switch (level) {
    case SimdLevel::Avx:
        return "AVX";
    case SimdLevel::Avx2:
        return "AVX2";
    case SimdLevel::Avx512:
        return "AVX-512";
    default:
        return "baseline";
    }
}
