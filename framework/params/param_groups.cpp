// Row-driven parameter groups of EffectParams: get, set (the setter pattern), send as MIDI,
// format, parse, and the default SetMidiController.
#include "effect_params.h"

#include <type_traits>

#include "midi_out.h"

// Yields the row only when the index is in range, the kind matches and the channel fits both the
// row's channel count and kMaxRowChannels; otherwise it yields null, which each caller here turns
// into E_INVALIDARG. For example, a Switch row asked for through GetParam gets null.
const ParamRow* EffectParams::rowOf(int row, int ch, ParamKind kind) const {
    if (row < 0 || row >= m_table.rowCount) return nullptr;
    const ParamRow& r = m_table.rows[row];
    if (r.kind != kind || ch < 0 || ch >= r.channels || ch >= kMaxRowChannels) return nullptr;
    return &r;
}

float EffectParams::readStoredFloat(const ParamRow& r, int ch) {
    return loadWord<float>(r.word + ch);
}

int EffectParams::readStoredInt(const ParamRow& r, int ch) {
    switch (r.storage) {
    case ParamStorage::LowByte:
        // LowByte uses byte 0 of each channel's own word: with word 5 and channel 1, that is byte
        // 24.
        return currentSlot()[4 * (r.word + ch)];
    case ParamStorage::ByteLane:
        // ByteLane packs the channels as consecutive bytes of one word: with word 3 and channel 2,
        // that is byte 14.
        return currentSlot()[4 * r.word + ch];
    case ParamStorage::WordByte:
        // WordByte uses byte byteIndex of each channel's word: with word 5, channel 1 and
        // byteIndex 2, that is byte 26.
        return currentSlot()[4 * (r.word + ch) + r.byteIndex];
    case ParamStorage::IntWord:
        return loadWord<int32_t>(r.word + ch);
    case ParamStorage::FloatWord:
        break;
    }
    // FloatWord storage falls through to here, and the cast truncates toward zero, so 2.7 reads as
    // 2.
    return static_cast<int>(loadWord<float>(r.word + ch));
}

void EffectParams::writeStoredInt(const ParamRow& r, int ch, int v) {
    switch (r.storage) {
    case ParamStorage::LowByte:
        // The whole word is written, so its upper three bytes become zero; the two byte storages
        // below change only their one byte. In all three cases v is cut to eight bits, so 300 is
        // stored as 44.
        storeWord<uint32_t>(r.word + ch, static_cast<uint8_t>(v));
        return;
    case ParamStorage::ByteLane:
        currentSlot()[4 * r.word + ch] = static_cast<uint8_t>(v);
        return;
    case ParamStorage::WordByte:
        currentSlot()[4 * (r.word + ch) + r.byteIndex] = static_cast<uint8_t>(v);
        return;
    case ParamStorage::IntWord:
        storeWord<int32_t>(r.word + ch, v);
        return;
    case ParamStorage::FloatWord:
        storeWord<float>(r.word + ch, static_cast<float>(v));
        return;
    }
}

// ---- get ------------------------------------------------------------------------------------

template <typename T, typename Read>
HRESULT EffectParams::getRow(int row, int ch, ParamKind kind, T* dest, Read read) {
    // Row and channel are checked before the destination, so a bad row with a null dest gives
    // E_INVALIDARG. The lock covers only the read itself.
    const ParamRow* r = rowOf(row, ch, kind);
    if (!r) return E_INVALIDARG;
    if (!dest) return E_POINTER;
    Lock lock(*this);
    *dest = read(*r);
    return S_OK;
}

HRESULT EffectParams::GetParam(int row, int ch, float* dest) {
    return getRow(row, ch, ParamKind::Continuous, dest,
                  [&](const ParamRow& r) { return readStoredFloat(r, ch); });
}

HRESULT EffectParams::GetSwitch(int row, int ch, BYTE* dest) {
    // Any nonzero stored value reads as 1.
    return getRow(row, ch, ParamKind::Switch, dest,
                  [&](const ParamRow& r) { return static_cast<BYTE>(readStoredInt(r, ch) != 0 ? 1 : 0); });
}

HRESULT EffectParams::GetChoice(int row, int ch, int* dest) {
    return getRow(row, ch, ParamKind::Choice, dest, [&](const ParamRow& r) { return readStoredInt(r, ch); });
}

// ---- set --------------------------------------------------------------------------------------

template <typename T> HRESULT EffectParams::storeIfChanged(int row, int ch, const ParamRow& r, T v) {
    // The comparison and the store happen under one lock. An equal value returns S_OK without
    // calling onParamStored or markChanged, so repeated sets of the same value notify nothing.
    Lock lock(*this);
    if constexpr (std::is_same_v<T, float>) {
        if (readStoredFloat(r, ch) == v) return S_OK;
        storeWord<float>(r.word + ch, v);
    } else {
        if (readStoredInt(r, ch) == v) return S_OK;
        writeStoredInt(r, ch, v);
    }
    // onParamStored runs while the lock is still held and before markChanged.
    onParamStored(row, ch);
    markChanged();
    return S_OK;
}

HRESULT EffectParams::SetParam(int row, int ch, float value) {
    return setParamDefault(row, ch, value);
}

HRESULT EffectParams::setParamDefault(int row, int ch, float value) {
    const ParamRow* r = rowOf(row, ch, ParamKind::Continuous);
    if (!r) return E_INVALIDARG;
    // The value is clamped before the comparison, so an out-of-range value that clamps to the
    // stored one changes nothing.
    return storeIfChanged(row, ch, *r, ClampStored(*r, value));
}

HRESULT EffectParams::SetSwitch(int row, int ch, bool on) {
    const ParamRow* r = rowOf(row, ch, ParamKind::Switch);
    if (!r) return E_INVALIDARG;
    return storeIfChanged(row, ch, *r, on ? 1 : 0);
}

HRESULT EffectParams::SetChoice(int row, int ch, int index) {
    const ParamRow* r = rowOf(row, ch, ParamKind::Choice);
    if (!r) return E_INVALIDARG;
    // The index is clamped to 0..steps-1: with steps 4, an index of 7 stores 3 and an index of -2
    // stores 0.
    return storeIfChanged(row, ch, *r, index < 0 ? 0 : index > r->steps - 1 ? r->steps - 1 : index);
}

// ---- MIDI -------------------------------------------------------------------------------------

HRESULT EffectParams::SendMidi(int row, int ch) {
    // The row and channel are checked here without rowOf, so any kind is accepted. A row with a
    // negative controller succeeds without sending anything.
    if (row < 0 || row >= m_table.rowCount) return E_INVALIDARG;
    const ParamRow& r = m_table.rows[row];
    if (ch < 0 || ch >= r.channels) return E_INVALIDARG;
    if (r.midiController < 0) return S_OK;
    int data;
    {
        // The stored value is read under the lock, and the block ends before SendController, so
        // the send runs with the lock released.
        Lock lock(*this);
        switch (r.kind) {
        case ParamKind::Continuous:
            data = MidiDataContinuous(r, readStoredFloat(r, ch));
            break;
        case ParamKind::Switch:
            data = MidiDataSwitch(readStoredInt(r, ch) != 0);
            break;
        // Choice rows, and any other kind, take this branch.
        default:
            data = MidiDataChoice(readStoredInt(r, ch), r.steps);
            break;
        }
    }
    // Each channel has its own controller, numbered from the base: base 20 and channel 1 send on
    // controller 21.
    SendController(r.midiController + ch, data);
    return S_OK;
}

HRESULT EffectParams::SetMidiController(int controller, float value) {
    if (controller < 0 || controller > 127) return S_OK;
    // The first row whose range [midiController, midiController+channels) holds the controller
    // takes it. With base 20 and two channels, controller 21 sets channel 1; later rows are not
    // checked, and the result of the set is not returned.
    for (int i = 0; i < m_table.rowCount; ++i) {
        const ParamRow& r = m_table.rows[i];
        if (r.midiController < 0 || controller < r.midiController ||
            controller >= r.midiController + r.channels)
            continue;
        const int ch = controller - r.midiController;
        switch (r.kind) {
        case ParamKind::Continuous:
            // This goes through SetParam, not setParamDefault, so whatever SetParam resolves to
            // also handles MIDI input.
            SetParam(i, ch, StoredFromController(r, value));
            break;
        case ParamKind::Switch:
            SetSwitch(i, ch, SwitchFromController(value));
            break;
        case ParamKind::Choice:
            SetChoice(i, ch, ChoiceFromController(value, r.steps));
            break;
        }
        if (ch < kMaxRowChannels) NotifyControl(r.controlId[ch]);
        return S_OK;
    }
    return S_OK;
}

// ---- format and parse ---------------------------------------------------------------------------

double EffectParams::ParamDisplayValue(int row, int ch) {
    // Nothing is bounds-checked here, so the caller must pass a valid row and channel, as
    // formatParamDefault does through rowOf. The method takes its own lock.
    const ParamRow& r = m_table.rows[row];
    Lock lock(*this);
    return DisplayValue(r, readStoredFloat(r, ch));
}

HRESULT EffectParams::FormatParam(int row, int ch, char* buffer) {
    return formatParamDefault(row, ch, buffer);
}

HRESULT EffectParams::formatParamDefault(int row, int ch, char* buffer) {
    const ParamRow* r = rowOf(row, ch, ParamKind::Continuous);
    if (!r) return E_INVALIDARG;
    if (!buffer) return E_POINTER;
    // Only the read is locked; the text is formatted after ParamDisplayValue has released the
    // lock.
    FormatRowText(buffer, *r, ParamDisplayValue(row, ch));
    return S_OK;
}

HRESULT EffectParams::ParseParam(int row, int ch, const char* text) {
    return parseParamDefault(row, ch, text);
}

HRESULT EffectParams::parseParamDefault(int row, int ch, const char* text) {
    const ParamRow* r = rowOf(row, ch, ParamKind::Continuous);
    if (!r) return E_INVALIDARG;
    if (!text) return E_POINTER;
    double x;
    // Text that does not parse leaves the value unchanged and still returns S_OK.
    if (!ParseNumber(text, &x)) return S_OK;
    // The display value is converted to stored units, and SetParam then clamps it.
    return SetParam(row, ch, StoredFromDisplay(*r, x));
}
