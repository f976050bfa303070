/*
 * Builds the function-pointer table behind IEffectParams for one effect. The table holds the
 * framework slots chosen by interface layout, then one group of slots per parameter row, then the
 * table's trailing extras. Each slot is a static thunk that takes the interface pointer first,
 * recovers the owning EffectParams through FromInterface and forwards the call. Group thunks carry
 * their row index as a template argument, so there is one instantiation per possible row.
 * GroupSlotCount, GroupFirstSlot and InterfaceSlotCount work out the same layout by arithmetic, so
 * they must stay in step with what fill and frameworkSlots push.
 */
#include "param_interface.h"

#include <array>
#include <utility>

#include "effect_params.h"

// All slots of IEffectParams. Each takes the interface pointer first (COM convention) and forwards
// to the owning EffectParams; group thunks are instantiated once per group index and find their
// row through that index.
struct InterfaceThunks {
    // Every thunk goes through this: the object is found from the interface pointer alone, so only
    // pointers handed out by an EffectParams can be passed in.
    static EffectParams* self(void* face) { return EffectParams::FromInterface(face); }

    // ---- IUnknown: delegated to the filter -------------------------------------------------
    static HRESULT STDMETHODCALLTYPE QueryInterface(void* face, REFIID iid, void** out) {
        EffectParams* p = self(face);
        // When there is an outer object, every interface query is answered by it. Only a
        // standalone object answers for itself, giving out the same interface pointer for IUnknown
        // and for the plugin's params IID.
        if (p->m_outer) return p->m_outer->QueryInterface(iid, out);
        if (!out) return E_POINTER;
        if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, p->plugin().paramsIid)) {
            *out = face;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    static ULONG STDMETHODCALLTYPE AddRef(void* face) {
        EffectParams* p = self(face);
        // Without an outer object no count is kept: AddRef and Release both report 1 and never
        // free anything.
        return p->m_outer ? p->m_outer->AddRef() : 1;
    }
    static ULONG STDMETHODCALLTYPE Release(void* face) {
        EffectParams* p = self(face);
        return p->m_outer ? p->m_outer->Release() : 1;
    }

    // ---- framework operations -----------------------------------------------------------------
    static HRESULT STDMETHODCALLTYPE GetProgram(void* face, void* dest) {
        return self(face)->GetProgram(dest);
    }
    static HRESULT STDMETHODCALLTYPE SetProgram(void* face, const void* source) {
        // A null source here, or a null path in the file thunks, is refused with E_POINTER before
        // EffectParams sees it; GetProgram's destination is passed on unchecked.
        return source ? self(face)->SetProgram(source) : E_POINTER;
    }
    static HRESULT STDMETHODCALLTYPE SetMidiController(void* face, int controller, float value) {
        return self(face)->SetMidiController(controller, value);
    }
    static HRESULT STDMETHODCALLTYPE GetWaveFormat(void* face, WAVEFORMATEX* dest, int which) {
        return self(face)->GetWaveFormat(dest, which);
    }
    static HRESULT STDMETHODCALLTYPE RegisterEditorWindow(void* face, HWND window, int commandId) {
        return self(face)->RegisterEditorWindow(window, commandId);
    }
    static HRESULT STDMETHODCALLTYPE SelectProgramSlot(void* face, int slot) {
        return self(face)->SelectProgramSlot(slot);
    }
    static HRESULT STDMETHODCALLTYPE LoadProgramFile(void* face, const char* path) {
        return path ? self(face)->LoadProgramFile(path) : E_POINTER;
    }
    static HRESULT STDMETHODCALLTYPE SaveProgramFile(void* face, const char* path) {
        return path ? self(face)->SaveProgramFile(path) : E_POINTER;
    }
    static HRESULT STDMETHODCALLTYPE Undo(void* face) { return self(face)->Undo(); }
    static HRESULT STDMETHODCALLTYPE Redo(void* face) { return self(face)->Redo(); }
    static HRESULT STDMETHODCALLTYPE CopyProgramSlot(void* face) { return self(face)->CopyProgramSlot(); }
    static HRESULT STDMETHODCALLTYPE OpenMidiPorts(void* face) { return self(face)->OpenMidiPorts(); }
    static HRESULT STDMETHODCALLTYPE GetMeter(void* face, float* dest, int channel) {
        // Both meter thunks reach the same method and differ only in the last flag; frameworkSlots
        // uses the false one only in layout C.
        return self(face)->GetMeter(dest, channel, true);
    }
    static HRESULT STDMETHODCALLTYPE GetMeterUnmarked(void* face, float* dest, int channel) {
        return self(face)->GetMeter(dest, channel, false);
    }
    static HRESULT STDMETHODCALLTYPE GetPeakHold(void* face, float* dest) {
        return self(face)->GetPeakHold(dest);
    }
    static HRESULT STDMETHODCALLTYPE ResetPeakHold(void* face) { return self(face)->ResetPeakHold(); }
    static HRESULT STDMETHODCALLTYPE GetMeterSource(void* face, BYTE* d) {
        return self(face)->GetMeterSource(d);
    }
    static HRESULT STDMETHODCALLTYPE SetMeterSource(void* face, BYTE v) {
        return self(face)->SetMeterSource(v);
    }
    static HRESULT STDMETHODCALLTYPE GetMeterEnabled(void* face, BYTE* d) {
        return self(face)->GetMeterEnabled(d);
    }
    static HRESULT STDMETHODCALLTYPE SetMeterEnabled(void* face, BYTE v) {
        return self(face)->SetMeterEnabled(v);
    }
    static HRESULT STDMETHODCALLTYPE GetMeterActive(void* face, BYTE* d) {
        return self(face)->GetMeterActive(d);
    }
    static HRESULT STDMETHODCALLTYPE SetMeterActive(void* face, BYTE v) {
        return self(face)->SetMeterActive(v);
    }
};

namespace {

using T = InterfaceThunks;

template <typename F> const void* fn(F f) {
    return reinterpret_cast<const void*>(f);
}

// Group thunks by row index G: without a channel argument (one-channel rows) and with one.
template <int G> struct Group {
    // G is the row index fixed at compile time. The variants without a channel argument pass
    // channel 0; the Ch variants pass the caller's channel on unchecked.
    static HRESULT STDMETHODCALLTYPE getF(void* f, float* d) { return T::self(f)->GetParam(G, 0, d); }
    static HRESULT STDMETHODCALLTYPE getFCh(void* f, float* d, int ch) {
        return T::self(f)->GetParam(G, ch, d);
    }
    static HRESULT STDMETHODCALLTYPE setF(void* f, float v) { return T::self(f)->SetParam(G, 0, v); }
    static HRESULT STDMETHODCALLTYPE setFCh(void* f, float v, int ch) {
        return T::self(f)->SetParam(G, ch, v);
    }
    static HRESULT STDMETHODCALLTYPE send(void* f) { return T::self(f)->SendMidi(G, 0); }
    static HRESULT STDMETHODCALLTYPE sendCh(void* f, int ch) { return T::self(f)->SendMidi(G, ch); }
    static HRESULT STDMETHODCALLTYPE format(void* f, char* b) { return T::self(f)->FormatParam(G, 0, b); }
    static HRESULT STDMETHODCALLTYPE formatCh(void* f, char* b, int ch) {
        return T::self(f)->FormatParam(G, ch, b);
    }
    static HRESULT STDMETHODCALLTYPE parse(void* f, const char* t) { return T::self(f)->ParseParam(G, 0, t); }
    static HRESULT STDMETHODCALLTYPE parseCh(void* f, const char* t, int ch) {
        return T::self(f)->ParseParam(G, ch, t);
    }
    static HRESULT STDMETHODCALLTYPE getB(void* f, BYTE* d) { return T::self(f)->GetSwitch(G, 0, d); }
    static HRESULT STDMETHODCALLTYPE getBCh(void* f, BYTE* d, int ch) {
        return T::self(f)->GetSwitch(G, ch, d);
    }
    static HRESULT STDMETHODCALLTYPE setB(void* f, BYTE v) { return T::self(f)->SetSwitch(G, 0, v != 0); }
    static HRESULT STDMETHODCALLTYPE setBCh(void* f, BYTE v, int ch) {
        return T::self(f)->SetSwitch(G, ch, v != 0);
    }
    static HRESULT STDMETHODCALLTYPE getI(void* f, int* d) { return T::self(f)->GetChoice(G, 0, d); }
    static HRESULT STDMETHODCALLTYPE getICh(void* f, int* d, int ch) {
        return T::self(f)->GetChoice(G, ch, d);
    }
    static HRESULT STDMETHODCALLTYPE setI(void* f, int v) { return T::self(f)->SetChoice(G, 0, v); }
    static HRESULT STDMETHODCALLTYPE setICh(void* f, int v, int ch) {
        return T::self(f)->SetChoice(G, ch, v);
    }

    // The group's standard operations in slot order.
    static int fill(const ParamRow& row, bool midi, const void** out) {
        // Rows with more than one channel get the Ch thunks. The count returned must equal
        // StandardGroupOps: 5 for a continuous row with MIDI and 4 without, or 3 and 2 for a
        // switch or choice. At most five entries are written, which fits the caller's eight.
        const bool two = row.channels > 1;
        int n = 0;
        switch (row.kind) {
        case ParamKind::Continuous:
            out[n++] = two ? fn(&getFCh) : fn(&getF);
            out[n++] = two ? fn(&setFCh) : fn(&setF);
            if (midi) out[n++] = two ? fn(&sendCh) : fn(&send);
            out[n++] = two ? fn(&formatCh) : fn(&format);
            out[n++] = two ? fn(&parseCh) : fn(&parse);
            break;
        case ParamKind::Switch:
            out[n++] = two ? fn(&getBCh) : fn(&getB);
            out[n++] = two ? fn(&setBCh) : fn(&setB);
            if (midi) out[n++] = two ? fn(&sendCh) : fn(&send);
            break;
        case ParamKind::Choice:
            out[n++] = two ? fn(&getICh) : fn(&getI);
            out[n++] = two ? fn(&setICh) : fn(&setI);
            if (midi) out[n++] = two ? fn(&sendCh) : fn(&send);
            break;
        }
        return n;
    }
};

using FillFn = int (*)(const ParamRow&, bool, const void**);

template <int... G> constexpr std::array<FillFn, sizeof...(G)> fillers(std::integer_sequence<int, G...>) {
    // Expands to one fill per row index from 0 to kMaxParamGroups-1, so BuildInterfaceTable can
    // reach the right Group<G> at run time by indexing with i.
    return {&Group<G>::fill...};
}

const std::array<FillFn, kMaxParamGroups>& groupFillers() {
    static const auto table = fillers(std::make_integer_sequence<int, kMaxParamGroups>());
    return table;
}

void frameworkSlots(InterfaceLayout layout, std::vector<const void*>& v) {
    // Pushes in the interface's slot order. Layout A gets 24 slots. B stops after OpenMidiPorts at
    // 15. C drops SetMidiController, CopyProgramSlot and OpenMidiPorts, giving 12 plus 9 meter
    // slots = 21. These counts must match FirstGroupSlot.
    v.push_back(fn(&T::QueryInterface));
    v.push_back(fn(&T::AddRef));
    v.push_back(fn(&T::Release));
    v.push_back(fn(&T::GetProgram));
    v.push_back(fn(&T::SetProgram));
    if (layout != InterfaceLayout::C) v.push_back(fn(&T::SetMidiController));
    v.push_back(fn(&T::GetWaveFormat));
    v.push_back(fn(&T::RegisterEditorWindow));
    v.push_back(fn(&T::SelectProgramSlot));
    v.push_back(fn(&T::LoadProgramFile));
    v.push_back(fn(&T::SaveProgramFile));
    v.push_back(fn(&T::Undo));
    v.push_back(fn(&T::Redo));
    if (layout != InterfaceLayout::C) {
        v.push_back(fn(&T::CopyProgramSlot));
        v.push_back(fn(&T::OpenMidiPorts));
    }
    if (layout == InterfaceLayout::B) return;
    v.push_back(layout == InterfaceLayout::C ? fn(&T::GetMeterUnmarked) : fn(&T::GetMeter));
    v.push_back(fn(&T::GetPeakHold));
    v.push_back(fn(&T::ResetPeakHold));
    v.push_back(fn(&T::GetMeterSource));
    v.push_back(fn(&T::SetMeterSource));
    v.push_back(fn(&T::GetMeterEnabled));
    v.push_back(fn(&T::SetMeterEnabled));
    v.push_back(fn(&T::GetMeterActive));
    v.push_back(fn(&T::SetMeterActive));
}

} // namespace

int GroupSlotCount(const ParamRow& row, InterfaceLayout layout) {
    // The count is the same one BuildInterfaceTable emits for the row, whether its extras sit
    // before Format or after.
    return StandardGroupOps(row, layout) + row.groupExtraCount;
}

int GroupFirstSlot(const ParamTable& table, int rowIndex, InterfaceLayout layout) {
    // Adds up the groups before rowIndex, and an index past the table stops at rowCount. Example,
    // layout B with a continuous row then a switch row: row 0 starts at 15, row 1 at 15 + 5 = 20,
    // and rowIndex 2 gives 23.
    int slot = FirstGroupSlot(layout);
    for (int i = 0; i < rowIndex && i < table.rowCount; ++i)
        slot += GroupSlotCount(table.rows[i], layout);
    return slot;
}

int InterfaceSlotCount(const ParamTable& table, InterfaceLayout layout) {
    // Passing rowCount gives the slot just past the last group, which is where the table's extras
    // begin.
    return GroupFirstSlot(table, table.rowCount, layout) + table.extraCount;
}

std::vector<const void*> BuildInterfaceTable(InterfaceLayout layout, const ParamTable& table) {
    std::vector<const void*> v;
    // A row count outside 0..kMaxParamGroups gives an empty table, because groupFillers has no
    // entry beyond that.
    if (table.rowCount > kMaxParamGroups || table.rowCount < 0) return v;
    v.reserve(InterfaceSlotCount(table, layout));
    frameworkSlots(layout, v);
    // Layout C has no SendMidi slot in any group.
    const bool midi = layout != InterfaceLayout::C;
    for (int i = 0; i < table.rowCount; ++i) {
        const ParamRow& row = table.rows[i];
        const void* ops[8];
        const int n = groupFillers()[i](row, midi, ops);
        // Format and Parse are a continuous group's last two standard operations.
        const int before = row.extrasBeforeFormat && row.kind == ParamKind::Continuous ? n - 2 : n;
        v.insert(v.end(), ops, ops + before);
        for (int k = 0; k < row.groupExtraCount; ++k)
            v.push_back(row.groupExtras[k]);
        v.insert(v.end(), ops + before, ops + n);
    }
    for (int k = 0; k < table.extraCount; ++k)
        v.push_back(table.extras[k]);
    return v;
}
