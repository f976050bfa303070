// Where a parameter's operations sit in IEffectParams: the slot of the first group under each
// interface layout and the standard operations of a group. Plain data, for the interface table
// and for clients that reach a group by its row.
#pragma once

#include "param_mapping.h"
#include "plugin_descriptor.h"

// Slot of the first parameter group: 24 (layout A), 15 (B), 21 (C).
constexpr int FirstGroupSlot(InterfaceLayout layout) {
    switch (layout) {
    case InterfaceLayout::A:
        return 24;
    case InterfaceLayout::B:
        return 15;
    case InterfaceLayout::C:
        return 21;
    }
    return 24;
}

// The standard operations of a row's group: Get, Set, SendMidi (not in layout C), and Format and
// Parse for a continuous row.
constexpr int StandardGroupOps(const ParamRow& row, InterfaceLayout layout) {
    return (row.kind == ParamKind::Continuous ? 4 : 2) + (layout != InterfaceLayout::C ? 1 : 0);
}

// Slots of the framework and of the rows' standard operations, before any extras.
template <size_t N> constexpr int RowsSlotCount(const ParamRow (&rows)[N], InterfaceLayout layout) {
    int slots = FirstGroupSlot(layout);
    for (size_t i = 0; i < N; ++i)
        slots += StandardGroupOps(rows[i], layout);
    return slots;
}
