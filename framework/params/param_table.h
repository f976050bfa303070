// Parameters as data: one row per parameter group of IEffectParams (param_mapping.h). The mapping
// kinds, clamping, display texts, parsing and MIDI values are written once (param_mapping.cpp) and
// driven by these rows; an effect overrides the EffectParams hooks only for the rows whose
// behaviour really differs.
#pragma once

#include <array>
#include <cstddef>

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

// The table of `rows` (an effect's rows, or a copy with its groups' extra operations set:
// RowsWithGroupExtras), the operations `extras` after the last group, and the factory programs,
// its counts taken from the arrays.
template <size_t N, size_t E>
constexpr ParamTable ParamTableOf(const ParamRow (&rows)[N], const void* const (&extras)[E],
                                  const void* presets) {
    return {rows, static_cast<int>(N), extras, static_cast<int>(E), presets};
}
template <size_t N> constexpr ParamTable ParamTableOf(const ParamRow (&rows)[N], const void* presets) {
    return {rows, static_cast<int>(N), nullptr, 0, presets};
}
template <size_t N, size_t E>
constexpr ParamTable ParamTableOf(const std::array<ParamRow, N>& rows, const void* const (&extras)[E],
                                  const void* presets) {
    return {rows.data(), static_cast<int>(N), extras, static_cast<int>(E), presets};
}

// A COM function (STDMETHODCALLTYPE, the interface pointer first) as a table slot.
template <typename F> const void* ComSlot(F f) {
    return reinterpret_cast<const void*>(f);
}

// Operations placed inside the group of one row (plot handles): after its standard operations, or
// before Format and Parse when beforeFormat.
struct GroupExtras {
    int row;
    const void* const* ops;
    int count;
    bool beforeFormat;
};
template <size_t K>
constexpr GroupExtras InGroup(int row, const void* const (&ops)[K], bool beforeFormat = false) {
    return {row, ops, static_cast<int>(K), beforeFormat};
}

// A copy of `rows` with the groups' extra operations set, for a table of static storage.
template <size_t N, size_t G>
constexpr std::array<ParamRow, N> RowsWithGroupExtras(const ParamRow (&rows)[N],
                                                      const GroupExtras (&extras)[G]) {
    std::array<ParamRow, N> r{};
    for (size_t i = 0; i < N; ++i)
        r[i] = rows[i];
    for (const GroupExtras& e : extras) {
        r[e.row].groupExtras = e.ops;
        r[e.row].groupExtraCount = e.count;
        r[e.row].extrasBeforeFormat = e.beforeFormat;
    }
    return r;
}
