/*
 * Implements the parameter object's shared state: two program slots guarded by a re-entrant
 * critical section, with changed and dirty flags that writers raise and the streaming thread
 * clears through SnapshotProgram. Programs enter the slots through SetProgram, which copies,
 * clamps by row and adjusts before storing, so slot switches and factory programs land clamped.
 * Wave formats are published as atomic pointers, and editor windows learn of changes from posted
 * WM_COMMAND messages. Meter updates go either to the effect's own input and output records or to
 * the shared meter row the switches steer, while the nested Io object adapts this class to the
 * file, program-list and MIDI interfaces.
 */
#include "effect_params.h"

#include <vfwmsgs.h>
#include <cmath>

#include "message_box.h"
#include "midi_out.h"
#include "param_interface.h"
#include "files/program_file.h"
#include "midi/midi_port_set.h"

namespace {

// An output that reports itself closed and drops every message, installed whenever no real output
// is set so that m_midiOut never holds null.
class ClosedOutput final : public MidiOut {
public:
    bool isOpen() const override { return false; }
    void sendShortMessage(uint32_t) override {}
};

} // namespace

// What the framework's file, persistence, program-list and MIDI parts call back into.
struct EffectParams::Io final : ProgramTarget, MidiControlSink, MidiOut {
    // Io is at once the ports' control sink and the MIDI output, so the port set is built around
    // this same object.
    explicit Io(EffectParams& p) : params(p), format(ProgramFormatOf(p.plugin())), ports(*this) {}

    EffectParams& params;
    const ProgramFormat format;
    MidiPortSet ports;

    // ProgramTarget (user-interface thread or the host's calling thread)
    void copyCurrentProgram(void* dest) override { params.GetProgram(dest); }
    // Always slot 0 (A), whichever slot is current.
    void copySlotA(void* dest) override { params.GetSlotProgram(0, dest); }
    HRESULT applyProgram(const void* source) override { return params.SetProgram(source); }
    void notifyEditors() override { params.NotifyEditors(0); }
    bool isDirty() override { return params.IsDirty(); }
    void clearDirty() override { params.ClearDirty(); }
    int factoryProgramCount() override { return params.FactoryProgramCount(); }
    const char* factoryProgramName(int index) override { return params.FactoryProgramName(index); }
    const void* factoryProgram(int index) override { return params.FactoryProgramData(index); }

    // MidiControlSink (MIDI input thread)
    void onControlChange(int controller, float value01) override {
        // Runs on the MIDI input thread and goes through the virtual SetMidiController, so the
        // effect's override must exist by the time the ports are open.
        params.SetMidiController(controller, value01);
    }

    // MidiOut (the send-as-MIDI operations)
    bool isOpen() const override { return ports.outputOpen(); }
    void sendShortMessage(uint32_t message) override { ports.sendShortMessage(message); }
};

// One function-local instance, built on first use and shared by every parameter object.
MidiOut& ClosedMidiOut() {
    static ClosedOutput closed;
    return closed;
}

// Delegates with an empty table: no rows, no extras, no factory programs.
EffectParams::EffectParams(const PluginDescriptor& plugin) : EffectParams(plugin, ParamTable{}) {}

// Layout C reads its meters without marking them read, so its meter row is filled per block; the
// other layouts accumulate since the last read.
EffectParams::EffectParams(const PluginDescriptor& plugin, const ParamTable& table)
    : m_plugin(plugin),
      m_meterRowForm(plugin.layout == InterfaceLayout::C ? MeterForm::PerBlock : MeterForm::SinceLastRead),
      m_hasOwnMeters(plugin.meter == MeterKind::Own), m_midiOut(&ClosedMidiOut()), m_table(table) {
    InitializeCriticalSection(&m_lock);
    // Both slots start as all-zero bytes until a program is applied.
    memset(m_slots, 0, sizeof m_slots);
    m_vtable = BuildInterfaceTable(plugin.layout, table);
    // An empty interface table leaves vtbl null, and privateInterface then returns null.
    m_face.vtbl = m_vtable.empty() ? nullptr : m_vtable.data();
    m_face.owner = this;
    // Made last, since Io's constructor reads this object's plugin descriptor.
    m_io = std::make_unique<Io>(*this);
}

EffectParams::~EffectParams() {
    // Normally closed by the filter already, while the effect's part still existed.
    CloseMidiPorts();
    DeleteCriticalSection(&m_lock);
}

void EffectParams::setOuterUnknown(IUnknown* outer) {
    m_outer = outer;
}

IUnknown* EffectParams::privateInterface() {
    // The vtable pointer is ComFace's first member, so the struct's address has the layout COM
    // expects of an interface pointer.
    return m_face.vtbl ? reinterpret_cast<IUnknown*>(&m_face) : nullptr;
}

EffectParams* EffectParams::FromInterface(void* self) {
    // Only valid for a pointer that privateInterface handed out; it reads the owner stored beside
    // the vtable pointer.
    return static_cast<ComFace*>(self)->owner;
}

// ---- slots, snapshot, flags ---------------------------------------------------------------

bool EffectParams::SnapshotProgram(void* dest) {
    Lock lock(*this);
    if (dest) memcpy(dest, currentSlot(), m_plugin.programBytes());
    // A null `dest` only reads and clears the flag. The flag starts true, so the first snapshot
    // after construction reports a change.
    return m_changed.exchange(false, std::memory_order_relaxed);
}

uint8_t EffectParams::ProgramByte(int word) {
    if (word < 0 || word >= m_plugin.programWords) return 0;
    Lock lock(*this);
    // Reads the word's first byte, its low byte on little-endian Windows targets.
    return currentSlot()[4 * word];
}

HRESULT EffectParams::SetProgram(const void* source) {
    if (!source) return E_POINTER;
    Lock lock(*this);
    alignas(8) uint8_t record[kMaxProgramWords * 4];
    const uint32_t bytes = m_plugin.programBytes() < sizeof record ? m_plugin.programBytes() : sizeof record;
    // Working on a local copy lets `source` alias the current slot and keeps the slot unchanged
    // until the record is fully clamped and adjusted. The byte count is capped at the buffer's 256
    // bytes.
    memcpy(record, source, bytes); // the source may be the current slot itself
    ClampProgramByRows(m_table.rows, m_table.rowCount, record, static_cast<int>(bytes));
    adjustLoadedProgram(record);
    memcpy(currentSlot(), record, bytes);
    // The next Process call sees the changed flag and derives the new settings.
    markChanged();
    return S_OK;
}

HRESULT EffectParams::GetProgram(void* dest) {
    if (!dest) return E_POINTER;
    Lock lock(*this);
    memcpy(dest, currentSlot(), m_plugin.programBytes());
    return S_OK;
}

HRESULT EffectParams::GetSlotProgram(int slot, void* dest) {
    if (!dest) return E_POINTER;
    if (slot != 0 && slot != 1) return E_INVALIDARG;
    Lock lock(*this);
    memcpy(dest, m_slots[slot], m_plugin.programBytes());
    return S_OK;
}

int EffectParams::CurrentSlotIndex() {
    Lock lock(*this);
    return m_currentSlot;
}

void EffectParams::SetCurrentSlotIndex(int slot) {
    if (slot != 0 && slot != 1) return;
    Lock lock(*this);
    m_currentSlot = slot;
}

void EffectParams::markChanged() {
    // Relaxed order suffices because the program itself is read under the lock; the flags only say
    // whether to read it.
    m_changed.store(true, std::memory_order_relaxed);
    m_dirty.store(true, std::memory_order_relaxed);
}

HRESULT EffectParams::SelectProgramSlot(int slot) {
    if (slot != 0 && slot != 1) return E_INVALIDARG;
    HRESULT hr;
    {
        // The switch and the apply happen under one hold of the lock, so no setter or snapshot
        // sees the new index before its program is applied.
        Lock lock(*this);
        m_currentSlot = slot;
        // SetProgram re-applies the newly current slot onto itself, clamping it and marking it
        // changed. Its own Lock nests inside this one because the critical section is re-entrant.
        hr = SetProgram(currentSlot());
    }
    NotifyEditors(0);
    return hr;
}

HRESULT EffectParams::CopyProgramSlot() {
    Lock lock(*this);
    // Overwrites the other slot with the current one. The current program is unchanged, so no flag
    // is set.
    memcpy(m_slots[1 - m_currentSlot], m_slots[m_currentSlot], m_plugin.programBytes());
    return S_OK;
}

HRESULT EffectParams::LoadFactoryProgram(int index) {
    const void* program = FactoryProgramData(index);
    // FactoryProgramName does the range check: a null here means an index outside 0..count-1 or no
    // table.
    if (!program) return E_INVALIDARG;
    return SetProgram(program);
}

const char* EffectParams::FactoryProgramName(int index) const {
    if (!m_table.factoryPresets || index < 0 || index >= m_plugin.factoryPresetCount) return nullptr;
    // Records sit back to back at a stride of factoryPresetBytes, name first; index 2 starts 2 ×
    // factoryPresetBytes past the table's start.
    return static_cast<const char*>(m_table.factoryPresets) +
           static_cast<size_t>(index) * m_plugin.factoryPresetBytes();
}

const void* EffectParams::FactoryProgramData(int index) const {
    const char* name = FactoryProgramName(index);
    // The program follows the record's 64-byte name.
    return name ? name + 64 : nullptr;
}

// ---- wave formats ---------------------------------------------------------------------------

HRESULT EffectParams::SetWaveFormat(const WAVEFORMATEX* format, int which) {
    // The release store pairs with the acquire load in inputFormat and outputFormat, so a reader
    // that sees the pointer also sees the record written before it. Null is accepted and reads
    // back as not connected.
    if (which == 0)
        m_inFormat.store(format, std::memory_order_release);
    else if (which == 1)
        m_outFormat.store(format, std::memory_order_release);
    else
        return E_INVALIDARG;
    return S_OK;
}

HRESULT EffectParams::GetWaveFormat(WAVEFORMATEX* dest, int which) {
    if (!dest) return E_POINTER;
    const WAVEFORMATEX* format = which == 0 ? inputFormat() : which == 1 ? outputFormat() : nullptr;
    if (!format) return VFW_E_NOT_CONNECTED;
    *dest = *format;
    return S_OK;
}

double EffectParams::inputSampleRate() const {
    const WAVEFORMATEX* format = inputFormat();
    // A missing format or a zero rate both fall back to 44100 Hz.
    return format && format->nSamplesPerSec ? static_cast<double>(format->nSamplesPerSec) : 44100.0;
}

// ---- editor windows -----------------------------------------------------------------------

HRESULT EffectParams::RegisterEditorWindow(HWND window, int commandId) {
    Lock lock(*this);
    // Only the first min(notifySlots, 4) entries take registrations.
    const int count = m_plugin.notifySlots < kMaxNotifyTargets ? m_plugin.notifySlots : kMaxNotifyTargets;
    NotifyTarget* entry = nullptr;
    NotifyTarget* lastEmpty = nullptr;
    // An entry already holding this window wins; otherwise the last empty entry seen is used. With
    // entries 0 and 2 empty and the window unregistered, entry 2 is used.
    for (int i = 0; i < count; ++i) {
        if (window && m_targets[i].window == window) {
            entry = &m_targets[i];
            break;
        }
        if (!m_targets[i].window) lastEmpty = &m_targets[i];
    }
    if (!entry) entry = lastEmpty;
    // A commandId of 0 unregisters: with no match and no room there is nothing to remove, so it
    // succeeds.
    if (!entry) return commandId ? E_OUTOFMEMORY : S_OK;
    entry->commandId = commandId;
    // A zero commandId stores a null window, which frees the entry.
    entry->window = commandId ? window : nullptr;
    return S_OK;
}

HRESULT EffectParams::NotifyEditors(int code) {
    Lock lock(*this);
    // Walks all four entries, not just the registered count. A window that no longer exists is
    // cleared instead of posted to.
    for (NotifyTarget& t : m_targets) {
        if (!t.window) continue;
        if (IsWindow(t.window))
            PostMessageW(t.window, WM_COMMAND, MAKEWPARAM(t.commandId & 0xFFFF, code & 0xFFFF), 0);
        else
            t = NotifyTarget{};
    }
    return S_OK;
}

HRESULT EffectParams::NotifyControl(int controlId) {
    Lock lock(*this);
    for (NotifyTarget& t : m_targets) {
        if (!t.window) continue;
        if (IsWindow(t.window))
            PostMessageW(t.window, WM_COMMAND, MAKEWPARAM(controlId & 0xFFFF, 0), 0);
        else
            t = NotifyTarget{};
    }
    return S_OK;
}

// ---- undo, redo, files, MIDI ports ------------------------------------------------------------

HRESULT EffectParams::Undo() {
    ShowMessageBox(nullptr, L"Undo nicht implementiert !", L"Fehler", MB_OK | MB_ICONERROR);
    return S_OK;
}

HRESULT EffectParams::Redo() {
    ShowMessageBox(nullptr, L"Redo nicht implementiert !", L"Fehler", MB_OK | MB_ICONERROR);
    return S_OK;
}

HRESULT EffectParams::LoadProgramFile(const char* path) {
    // The file code reaches this object only through Io's ProgramTarget calls, so loaded programs
    // are applied by SetProgram.
    return ::LoadProgramFile(m_io->format, *m_io, path);
}

HRESULT EffectParams::SaveProgramFile(const char* path) {
    return ::SaveProgramFile(m_io->format, *m_io, path);
}

HRESULT EffectParams::OpenMidiPorts() {
    // Without MIDI, no port is opened and the output stays as it was.
    if (!m_plugin.midi) return S_OK;
    m_io->ports.openFromRegistry(m_plugin.name);
    SetMidiInChannel(m_io->ports.inChannel());
    SetMidiOutChannel(m_io->ports.outChannel());
    // Installed only after the ports are open and the channels taken, so SendController sends
    // through the ports from then on.
    SetMidiOut(m_io.get());
    return S_OK;
}

void EffectParams::CloseMidiPorts() {
    if (m_io) m_io->ports.close();
}

ProgramTarget& EffectParams::programTarget() {
    return *m_io;
}

void EffectParams::SetMidiOut(MidiOut* out) {
    // Null maps to the closed output, which is why SendController needs no null check.
    m_midiOut.store(out ? out : &ClosedMidiOut());
}

void EffectParams::SendController(int controller, int data) {
    MidiOut* out = m_midiOut.load();
    if (!out->isOpen()) return;
    // The channel was masked to 0..15 when it was set.
    out->sendShortMessage(
        ControlChangeMessage(m_midiOutChannel.load(std::memory_order_relaxed), controller, data));
}

// ---- meters ---------------------------------------------------------------------------------

HRESULT EffectParams::GetMeter(float* dest, int channel, bool markRead) {
    if (!dest) return E_POINTER;
    if (channel != 0 && channel != 1) return E_INVALIDARG;
    *dest = markRead ? m_meterRow.readLevel(channel) : m_meterRow.level(channel);
    return S_OK;
}

HRESULT EffectParams::GetPeakHold(float* dest) {
    if (!dest) return E_POINTER;
    *dest = m_meterRow.peakHold();
    return S_OK;
}

HRESULT EffectParams::ResetPeakHold() {
    m_meterRow.resetPeakHold();
    return S_OK;
}

// Generates the Get and Set of each meter switch. Every Set recomputes the derived input and
// output flags.
#define ZEPH_METER_SWITCH(Name, member)                                                                      \
    HRESULT EffectParams::Get##Name(BYTE* dest) {                                                            \
        if (!dest) return E_POINTER;                                                                         \
        *dest = member.load(std::memory_order_relaxed);                                                      \
        return S_OK;                                                                                         \
    }                                                                                                        \
    HRESULT EffectParams::Set##Name(BYTE value) {                                                            \
        member.store(value, std::memory_order_relaxed);                                                      \
        recomputeMeterFlags();                                                                               \
        return S_OK;                                                                                         \
    }
ZEPH_METER_SWITCH(MeterSource, m_meterSource)
ZEPH_METER_SWITCH(MeterEnabled, m_meterEnabled)
ZEPH_METER_SWITCH(MeterActive, m_meterActive)
#undef ZEPH_METER_SWITCH

void EffectParams::recomputeMeterFlags() {
    const bool on =
        m_meterActive.load(std::memory_order_relaxed) && m_meterEnabled.load(std::memory_order_relaxed);
    // A non-zero source selects the input and zero the output, so at most one side is metered.
    // With the defaults (active 0) neither side is metered until the meter is activated.
    const bool source = m_meterSource.load(std::memory_order_relaxed) != 0;
    m_meterInput.store(on && source, std::memory_order_relaxed);
    m_meterOutput.store(on && !source, std::memory_order_relaxed);
    // Clears the held peak on any switch change, so no peak of the previous side is kept.
    m_meterRow.resetPeakHold();
}

void EffectParams::MeterInputBlock(const float* samples, int frames, int channels) {
    // The tail call passes no input, so nothing is metered.
    if (!samples) return;
    // The input as the effect reads it: an effect that reads NaN and infinities as 0 itself gets
    // them as they are, the others a copy with zeros in their place.
    if (m_hasOwnMeters)
        m_ownMeters[0].update(samples, frames, channels, m_ownMeterForm, true);
    else if (MeterInputOn())
        m_meterRow.update(samples, frames, channels, m_meterRowForm, true);
}

void EffectParams::MeterOutputBlock(const float* samples, int frames, int channels) {
    if (!samples) return;
    // Own meters are updated at every block, whatever the meter switches say.
    if (m_hasOwnMeters)
        m_ownMeters[1].update(samples, frames, channels, m_ownMeterForm);
    else if (MeterOutputOn())
        m_meterRow.update(samples, frames, channels, m_meterRowForm);
}

void EffectParams::MeterInputPeaks(float left, float right) {
    // Peaks measured by the block routine feed the same record that the sample scan would.
    if (m_hasOwnMeters)
        m_ownMeters[0].updatePeaks(left, right, m_ownMeterForm);
    else if (MeterInputOn())
        m_meterRow.updatePeaks(left, right, m_meterRowForm);
}

void EffectParams::MeterOutputPeaks(float left, float right) {
    if (m_hasOwnMeters)
        m_ownMeters[1].updatePeaks(left, right, m_ownMeterForm);
    else if (MeterOutputOn())
        m_meterRow.updatePeaks(left, right, m_meterRowForm);
}

HRESULT EffectParams::GetOwnMeter(MeterSide side, float* dest, int channel) {
    if (!dest) return E_POINTER;
    if (channel != 0 && channel != 1) return E_INVALIDARG;
    *dest = m_ownMeters[static_cast<int>(side)].readLevel(channel);
    return S_OK;
}

HRESULT EffectParams::GetOwnPeakHold(MeterSide side, float* dest) {
    if (!dest) return E_POINTER;
    *dest = m_ownMeters[static_cast<int>(side)].peakHold();
    return S_OK;
}

HRESULT EffectParams::ResetOwnPeakHold(MeterSide side) {
    // `side` indexes the two records directly: Input is 0, Output is 1.
    m_ownMeters[static_cast<int>(side)].resetPeakHold();
    return S_OK;
}
