// Parameters as data: one row per parameter group of IEffectParams (param_mapping.h). The mapping
// kinds, clamping, display texts, parsing and MIDI values are written once (param_mapping.cpp) and
// driven by these rows; an effect overrides the EffectParams hooks only for the rows whose
// behaviour really differs.
#pragma once

#include "param_mapping.h"

// The constant data an effect hands to EffectParams.
struct ParamTable {
    const ParamRow* rows;
    int rowCount;
    // Operations after the last group (COM function pointers taking the interface pointer first;
    // EffectParams::FromInterface recovers the object).
    const void* const* extras;
    int extraCount;
    // Factory programs: FactoryPreset records (64 name characters followed by one program), packed.
    const void* factoryPresets;
};
