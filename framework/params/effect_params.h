// Base of every effect's parameter object: program slots A and B, the lock, change flags, editor
// notifications, meters, and the effect block contract the filter streams through. Its COM face is
// the private interface IEffectParams, assembled from the plug-in's interface layout and the
// effect's parameter rows (param_interface.h).
//
// The members in the "filter contract" section below are what EffectFilter calls; their
// signatures are fixed.
#pragma once

#include <windows.h>
#include <unknwn.h>
#include <mmreg.h>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "level_meter.h"
#include "plugin_descriptor.h"
#include "simd/simd_level.h"
#include "param_table.h"

class MidiOut;
class ProgramTarget;

// One registered editor window and the command id it is notified under (low 16 bits used).
struct NotifyTarget {
    HWND window;
    int commandId;
};

class EffectParams {
public:
    static constexpr int kMaxProgramWords = 64;
    static constexpr int kMaxNotifyTargets = 4;

    // A parameter object without parameter groups (framework slots only).
    explicit EffectParams(const PluginDescriptor& plugin);
    // The effect's constructor passes its rows, extras and factory programs.
    EffectParams(const PluginDescriptor& plugin, const ParamTable& table);
    virtual ~EffectParams();
    EffectParams(const EffectParams&) = delete;
    EffectParams& operator=(const EffectParams&) = delete;

    const PluginDescriptor& plugin() const { return m_plugin; }
    const ParamTable& paramTable() const { return m_table; }

    // ---- filter contract ------------------------------------------------------------------
    // The private COM interface IEffectParams of this object. Reference counting and
    // QueryInterface delegate to `outer` (the filter's controlling unknown), set by the filter
    // right after construction. Without an outer unknown the interface answers IUnknown and the
    // plug-in's IID itself and counts nothing (the object is owned by whoever created it).
    void setOuterUnknown(IUnknown* outer);
    IUnknown* privateInterface();

    // Block contract. PrepareDsp and ReleaseDsp: application thread (the filter's Pause from
    // Stopped, and Stop), with the filter's receive lock held; Process: streaming thread, receive
    // lock held. None of the parameter object's locks is held by the caller.
    //   PrepareDsp: may allocate (the only place besides the constructor); E_OUTOFMEMORY with
    //               everything freed on failure. The two formats stay at the given addresses
    //               until ReleaseDsp. When the Output switch changes while streaming and
    //               downstream accepts the new type, the filter rewrites the output format's
    //               channel count and block align in place between two Process calls: an effect
    //               with the OutputSwitch rule prepares for two output channels and reads the
    //               output channel count from the format at every Process call.
    //   Process:    mode 0 first block after a discontinuity, 1 following block, 2 tail call
    //               (in == nullptr, inFrames == nullptr). Processes min(frames available, room)
    //               (mode 2: min(room, tail left)) and writes that count back into both counts.
    //               Result: negative HRESULT = failure; in mode 2, 1 = no tail remains; else 0.
    //               Never allocates, never blocks beyond the parameter lock in SnapshotProgram.
    //   ReleaseDsp: frees what PrepareDsp allocated.
    //   ResetDsp:   streaming thread, receive lock held, between a flush of the input and the next
    //               block: nothing of the audio before it may be heard after it. Every line,
    //               history, envelope and LFO goes back to what PrepareDsp leaves, with the current
    //               program's coefficients, and no tail is pending. Never allocates, never blocks
    //               beyond the parameter lock; a no-op before PrepareDsp. The default suits an
    //               effect that keeps nothing from block to block.
    virtual HRESULT PrepareDsp(const WAVEFORMATEX* inFormat, const WAVEFORMATEX* outFormat) = 0;
    virtual int Process(int mode, const float* in, int* inFrames, float* out, int* outFrames) = 0;
    virtual HRESULT ReleaseDsp() = 0;
    virtual HRESULT ResetDsp() { return S_OK; }
    // True when Process itself reads every NaN and infinity of float input as 0 (its meters too),
    // as the filter's copy of a block holding one would give it: the filter then hands it such
    // blocks as they are and spares the separate pass over the input that looks for them.
    virtual bool ReadsNonFiniteAsZero() const { return false; }
    // The widest instruction set the block routine may use from the next Process call on
    // (simd_level.h); the machine's widest by default. For the test that holds every build to the
    // baseline's output and for benchmarks; streaming thread or before PrepareDsp, no allocation.
    // The default suits an effect with one build.
    virtual void LimitSimd(SimdLevel widest) { (void)widest; }

    // Any thread. Under the lock: copies the current slot (programBytes) to `dest`; returns the
    // changed flag and clears it.
    bool SnapshotProgram(void* dest);
    // Low byte of program word `word` of the current slot (the Output switch), read under the lock.
    // 0 for a word outside the program.
    uint8_t ProgramByte(int word);
    // Filter (SetMediaType): which 0 = input, 1 = output; the record stays owned by the filter.
    HRESULT SetWaveFormat(const WAVEFORMATEX* format, int which);
    // Posts WM_COMMAND (code << 16 | command id) to every registered editor window.
    HRESULT NotifyEditors(int code);
    HRESULT NotifyControl(int controlId);
    // Loads factory program `index` into the current slot through SetProgram (no notification).
    // E_INVALIDARG outside 0..count-1.
    HRESULT LoadFactoryProgram(int index);
    // Makes slot 0 (A) or 1 (B) current without applying it (filter construction order).
    void SetCurrentSlotIndex(int slot);

    // Applies a complete program to the current slot with every word clamped as its setter
    // would; sets changed and dirty; no editor notification. `source` may be the current slot
    // itself. Any thread; takes the lock. The default copies the record, clamps it row by row
    // (ClampProgramByRows), lets the effect add what no row covers (adjustLoadedProgram) and
    // stores it.
    virtual HRESULT SetProgram(const void* source);
    HRESULT GetProgram(void* dest);

    // ---- framework operations of IEffectParams (any thread unless noted) -------------------
    // MIDI input thread: moves the parameter of `controller` (0..127, others ignored) to the
    // controller value 0..1 through the parameter's setter and notifies its control. The default
    // walks the rows: the first row whose controller range holds `controller` takes it.
    virtual HRESULT SetMidiController(int controller, float value);
    HRESULT GetWaveFormat(WAVEFORMATEX* dest, int which);
    HRESULT RegisterEditorWindow(HWND window, int commandId);
    HRESULT SelectProgramSlot(int slot);
    // Effect-program files and MIDI ports: filled in by the framework's file and MIDI parts.
    virtual HRESULT LoadProgramFile(const char* path);
    virtual HRESULT SaveProgramFile(const char* path);
    // Closes and reopens both MIDI ports from the plug-in's registry settings (nothing in the
    // plug-ins without MIDI). The filter calls it once the object is fully built (never the
    // constructor: the input thread calls the effect's SetMidiController) and the page on
    // IDM_SETTINGS_CHANGED. User-interface or creating thread.
    virtual HRESULT OpenMidiPorts();
    // Closes both ports and ends the input thread; the filter calls it before deleting the
    // object, while the effect's part still exists. Idempotent.
    void CloseMidiPorts();
    HRESULT Undo();
    HRESULT Redo();
    HRESULT CopyProgramSlot();
    // markRead: layouts A and B mark the values as read (next block starts from 0); C does not.
    HRESULT GetMeter(float* dest, int channel, bool markRead = true);
    HRESULT GetPeakHold(float* dest);
    HRESULT ResetPeakHold();
    HRESULT GetMeterSource(BYTE* dest);
    HRESULT SetMeterSource(BYTE value);
    HRESULT GetMeterEnabled(BYTE* dest);
    HRESULT SetMeterEnabled(BYTE value);
    HRESULT GetMeterActive(BYTE* dest);
    HRESULT SetMeterActive(BYTE value);

    // ---- parameter groups (row = index into the effect's rows, ch = channel/band/tap) ------
    // E_INVALIDARG for a row of the wrong kind or a channel outside the row's channels,
    // E_POINTER for a null destination or text. The Set/Format/Parse operations are virtual so
    // that an effect can take over single rows; the defaults are the row-driven behaviour.
    HRESULT GetParam(int row, int ch, float* dest);
    HRESULT GetSwitch(int row, int ch, BYTE* dest);
    HRESULT GetChoice(int row, int ch, int* dest);
    virtual HRESULT SetParam(int row, int ch, float value);
    virtual HRESULT SetSwitch(int row, int ch, bool on);
    virtual HRESULT SetChoice(int row, int ch, int index);
    HRESULT SendMidi(int row, int ch);
    virtual HRESULT FormatParam(int row, int ch, char* buffer);
    virtual HRESULT ParseParam(int row, int ch, const char* text);
    // Display value the default Format shows (row mapping of the stored value).
    virtual double ParamDisplayValue(int row, int ch);

    // ---- persistence, program list, MIDI seam --------------------------------------------
    bool IsDirty() const { return m_dirty.load(std::memory_order_relaxed); }
    void ClearDirty() { m_dirty.store(false, std::memory_order_relaxed); }
    bool IsChanged() const { return m_changed.load(std::memory_order_relaxed); }
    int CurrentSlotIndex();
    // Copies slot 0 or 1 (programBytes) under the lock; E_INVALIDARG / E_POINTER.
    HRESULT GetSlotProgram(int slot, void* dest);
    int FactoryProgramCount() const { return m_plugin.factoryPresetCount; }
    // Name of factory program `index` (64 chars, zero-terminated), nullptr outside the table.
    const char* FactoryProgramName(int index) const;
    const void* FactoryProgramData(int index) const;
    // Installs the MIDI output (nullptr: closed) and its channel; user-interface thread.
    void SetMidiOut(MidiOut* out);
    // The slots, flags and factory table as the effect-program file, persisted-state and
    // program-list operations see them (the filter's IPersistStream and IProgramList use it).
    ProgramTarget& programTarget();
    void SetMidiOutChannel(int channel) { m_midiOutChannel.store(channel & 0x0F, std::memory_order_relaxed); }
    void SetMidiInChannel(int channel) { m_midiInChannel.store(channel & 0x0F, std::memory_order_relaxed); }
    int MidiInChannel() const { return m_midiInChannel.load(std::memory_order_relaxed); }
    // Sends controller/data on the MIDI-Out channel when the output is open.
    void SendController(int controller, int data);

    // The object behind an IEffectParams pointer (for the effect's extra operations).
    static EffectParams* FromInterface(void* self);

    // ---- meters (streaming thread, from Process) -----------------------------------------
    // One block, input before processing, output after. A plug-in with meters of its own
    // (MeterKind::Own) updates its input and output records at every block; the others update the
    // framework meter row's record from the side the meter switches select (layout C in the
    // per-block form, since its GetMeter marks nothing as read; A since the last read). The input
    // counts a NaN or infinite sample as 0, as the effect reads it (ReadsNonFiniteAsZero).
    void MeterInputBlock(const float* samples, int frames, int channels);
    void MeterOutputBlock(const float* samples, int frames, int channels);
    // The same from the block's peaks, for a block routine that measures them while it runs
    // (BlockPeaks, peak_scan.h): left and right, mono as both.
    void MeterInputPeaks(float left, float right);
    void MeterOutputPeaks(float left, float right);
    bool MeterInputOn() const { return m_meterInput.load(std::memory_order_relaxed); }
    bool MeterOutputOn() const { return m_meterOutput.load(std::memory_order_relaxed); }

    // ---- the effect's own meters (interface layout B) ------------------------------------
    // The input and output records (any thread may read them; the block adapter writes them).
    enum class MeterSide : uint8_t { Input = 0, Output = 1 };
    const LevelMeter& OwnMeter(MeterSide side) const { return m_ownMeters[static_cast<int>(side)]; }
    MeterForm OwnMeterForm() const { return m_ownMeterForm; }
    // The accessors behind GetInputMeter .. ResetOutputPeakHold (own_meter_ops.h). The level read
    // marks its side as read. E_POINTER for a null destination, E_INVALIDARG for a channel other
    // than 0 and 1.
    HRESULT GetOwnMeter(MeterSide side, float* dest, int channel);
    HRESULT GetOwnPeakHold(MeterSide side, float* dest);
    HRESULT ResetOwnPeakHold(MeterSide side);

protected:
    // Scoped hold of the parameter object's lock (re-entrant critical section).
    class Lock {
    public:
        explicit Lock(EffectParams& p) : m_p(p) { EnterCriticalSection(&m_p.m_lock); }
        ~Lock() { LeaveCriticalSection(&m_p.m_lock); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        EffectParams& m_p;
    };

    // Current slot's bytes; use under the lock.
    uint8_t* currentSlot() { return m_slots[m_currentSlot]; }
    float slotFloat(int word) { return loadWord<float>(word); }
    void storeSlotFloat(int word, float v) { storeWord(word, v); }
    template <typename T> T loadWord(int word);
    template <typename T> void storeWord(int word, T v);
    // Sets the changed and dirty flags (call under the lock after storing).
    void markChanged();
    // Input / output format handed over by the filter (nullptr until connected).
    const WAVEFORMATEX* inputFormat() const { return m_inFormat.load(std::memory_order_acquire); }
    const WAVEFORMATEX* outputFormat() const { return m_outFormat.load(std::memory_order_acquire); }
    // Input sample rate, 44100 when no input format is known.
    double inputSampleRate() const;

    // The form of the own meters' block update: per block (the default) or since the last read.
    // Set once in the effect's constructor.
    void setOwnMeterForm(MeterForm form) { m_ownMeterForm = form; }

    // Called under the lock after a row-driven setter stored a new value (derived values).
    virtual void onParamStored(int row, int ch) {}
    // Called by the default SetProgram under the lock on the row-clamped copy of a loaded program
    // (programBytes) before it is stored: the clamping and derived values no row covers.
    virtual void adjustLoadedProgram(void* record) {}

    // Row-driven behaviour, for overrides that handle some rows themselves.
    HRESULT setParamDefault(int row, int ch, float value);
    HRESULT formatParamDefault(int row, int ch, char* buffer);
    HRESULT parseParamDefault(int row, int ch, const char* text);
    const ParamRow* rowOf(int row, int ch, ParamKind kind) const;
    float readStoredFloat(const ParamRow& r, int ch);
    int readStoredInt(const ParamRow& r, int ch);
    void writeStoredInt(const ParamRow& r, int ch, int v);

    std::atomic<bool> m_coefficientsValid{false};

    const PluginDescriptor& m_plugin;

private:
    // A group's Get and Set: the row checks, then `read` of the stored value under the lock; the
    // store of a clamped value unless the slot holds it already.
    template <typename T, typename Read> HRESULT getRow(int row, int ch, ParamKind kind, T* dest, Read read);
    template <typename T> HRESULT storeIfChanged(int row, int ch, const ParamRow& r, T v);

    struct ComFace {
        const void* const* vtbl;
        EffectParams* owner;
    };
    friend struct InterfaceThunks;

    void init();
    void recomputeMeterFlags();

    CRITICAL_SECTION m_lock;
    alignas(8) uint8_t m_slots[2][kMaxProgramWords * 4];
    int m_currentSlot = 0; // written under the lock
    std::atomic<bool> m_changed{true};
    std::atomic<bool> m_dirty{false};
    NotifyTarget m_targets[kMaxNotifyTargets] = {};
    std::atomic<const WAVEFORMATEX*> m_inFormat{nullptr};
    std::atomic<const WAVEFORMATEX*> m_outFormat{nullptr};

    // The framework meter row (kept, unused, in a plug-in with meters of its own).
    LevelMeter m_meterRow;
    MeterForm m_meterRowForm;
    std::atomic<bool> m_meterInput{false};
    std::atomic<bool> m_meterOutput{false};
    std::atomic<uint8_t> m_meterEnabled{1};
    std::atomic<uint8_t> m_meterActive{0};
    std::atomic<uint8_t> m_meterSource{1};
    const bool m_hasOwnMeters;
    MeterForm m_ownMeterForm = MeterForm::PerBlock;
    LevelMeter m_ownMeters[2];

    std::atomic<MidiOut*> m_midiOut;
    std::atomic<int> m_midiOutChannel{0};
    std::atomic<int> m_midiInChannel{0};

    ParamTable m_table;
    std::vector<const void*> m_vtable;
    ComFace m_face;
    IUnknown* m_outer = nullptr;

    // Program target, MIDI controller sink and MIDI ports.
    struct Io;
    std::unique_ptr<Io> m_io;
};

template <typename T> T EffectParams::loadWord(int word) {
    static_assert(sizeof(T) == 4, "program words are 32 bits");
    T v;
    memcpy(&v, currentSlot() + 4 * word, 4);
    return v;
}

template <typename T> void EffectParams::storeWord(int word, T v) {
    static_assert(sizeof(T) == 4, "program words are 32 bits");
    memcpy(currentSlot() + 4 * word, &v, 4);
}

// A table slot (ComSlot) that hands the COM call to `Method` of the effect's parameter object with
// the call's arguments, for the extra operations of a table: MethodSlot<&FilterParams::GetMinQ>().
template <auto Method> struct MethodThunk;
template <class Params, class... Args, HRESULT (Params::*Method)(Args...)> struct MethodThunk<Method> {
    static HRESULT STDMETHODCALLTYPE call(void* face, Args... args) {
        return (static_cast<Params*>(EffectParams::FromInterface(face))->*Method)(args...);
    }
};
template <auto Method> const void* MethodSlot() {
    return ComSlot(&MethodThunk<Method>::call);
}
// The slots of `Methods` in order, for a table's extras or a group's handles.
template <auto... Methods> inline const void* const kMethodSlots[] = {MethodSlot<Methods>()...};
