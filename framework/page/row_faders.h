// Fader set-ups made from a page's control rows and the parameter rows that name them, as
// RowBindings (page_binding.h) makes the bindings, so that a page writes only the set-ups that
// do not follow from a row's mapping.
#pragma once

#include <cstdint>
#include <cwchar>

#include "editor_layout.h"
#include "param_binding.h"

// How a page stores a level fader's 0.5 dB step, 1/60 of a 30 dB range.
enum class HalfDbStep : uint8_t {
    Nearest, // the float nearest 1/60 (0x3C888889)
    Above,   // the float one step above it (0x3C88888A)
};

// The set-up of fader `id` that the mapping of `row` gives; false for a row whose mapping gives
// none. A level row (Level: centred of a = 30, -15..+15 dB) rests at 0 dB, with scale lines every
// 3 dB and steps of 0.5 and 3 dB, "%s dB". A percentage row (Percent: 0..100 %, or centred of
// a = 200: -100..+100 %) rests at its middle, with lines every tenth of its range and steps of a
// fiftieth and a tenth, "%s %%".
bool RowFaderSetup(const ParamRow& row, int id, HalfDbStep halfDb, FaderSetup* setup);

// A page's fader set-ups in the order of its control rows: a fader control that a parameter row
// names (controlId, any channel) gets the row's set-up (RowFaderSetup); a set-up of the page's
// own (`own`, by id) takes its place or sets up a fader no row's mapping does. Made at start-up,
// before any page exists.
template <int N> class RowFaders {
public:
    template <int R, int K>
    RowFaders(const ControlLayout (&controls)[N], const ParamRow (&rows)[R], const FaderSetup (&own)[K],
              HalfDbStep halfDb = HalfDbStep::Nearest) {
        for (const ControlLayout& c : controls)
            add(c, rows, R, own, K, halfDb);
    }
    template <int R>
    RowFaders(const ControlLayout (&controls)[N], const ParamRow (&rows)[R],
              HalfDbStep halfDb = HalfDbStep::Nearest) {
        for (const ControlLayout& c : controls)
            add(c, rows, R, nullptr, 0, halfDb);
    }

    const FaderSetup* setups() const { return m_setups; }
    int count() const { return m_count; }

private:
    void add(const ControlLayout& c, const ParamRow* rows, int rowCount, const FaderSetup* own, int ownCount,
             HalfDbStep halfDb) {
        if (c.id <= 0 || std::wcscmp(c.windowClass, ZEPHCTRL_FADER) != 0) return;
        for (int i = 0; i < ownCount; ++i)
            if (own[i].id == c.id) {
                m_setups[m_count++] = own[i];
                return;
            }
        for (int r = 0; r < rowCount; ++r)
            for (int ch = 0; ch < rows[r].channels; ++ch)
                if (RowControl(rows[r], ch) == c.id) {
                    if (RowFaderSetup(rows[r], c.id, halfDb, &m_setups[m_count])) ++m_count;
                    return;
                }
    }

    FaderSetup m_setups[N] = {};
    int m_count = 0;
};

// A layout whose faders' set-ups are made from the rows (the counts from the arrays, as
// PageLayoutOf's other forms).
template <int P, int R>
EditorLayout PageLayoutOf(const EditorFrame& frame, const DlgPanel (&panels)[P],
                          const ControlLayout (&rows)[R], const RowFaders<R>& faders) {
    EditorLayout l = PageLayoutOf(frame, panels, rows);
    l.faders = faders.setups();
    l.faderCount = faders.count();
    return l;
}
