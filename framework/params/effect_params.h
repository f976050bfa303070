// Base of every effect's parameter object: program slots A and B, the lock, change flags, editor
// notifications, meters, and the effect block contract the filter streams through.
//
// The members in the "filter contract" section below are what EffectFilter calls; their
// signatures are fixed. Everything else belongs to the parameter object and its interface.
#pragma once

#include <windows.h>
#include <mmreg.h>
#include <cstdint>

#include "plugin_descriptor.h"

class EffectParams {
public:
    explicit EffectParams(const PluginDescriptor& plugin);
    virtual ~EffectParams();
    EffectParams(const EffectParams&) = delete;
    EffectParams& operator=(const EffectParams&) = delete;

    const PluginDescriptor& plugin() const { return m_plugin; }

    // ---- filter contract ------------------------------------------------------------------
    // The private COM interface IEffectParams of this object. Reference counting and
    // QueryInterface delegate to `outer` (the filter's controlling unknown), set by the filter
    // right after construction.
    void setOuterUnknown(IUnknown* outer);
    IUnknown* privateInterface();

    // Block contract. Streaming thread; no lock held by the caller.
    //   PrepareDsp: may allocate (the only place besides the constructor); E_OUTOFMEMORY with
    //               everything freed on failure.
    //   Process:    mode 0 first block after a discontinuity, 1 following block, 2 tail call
    //               (in == nullptr, inFrames == nullptr). Processes min(frames available, room)
    //               (mode 2: min(room, tail left)) and writes that count back into both counts.
    //               Result: negative HRESULT = failure; in mode 2, 1 = no tail remains; else 0.
    //               Never allocates, never blocks beyond the parameter lock in SnapshotProgram.
    //   ReleaseDsp: frees what PrepareDsp allocated.
    virtual HRESULT PrepareDsp(const WAVEFORMATEX* inFormat, const WAVEFORMATEX* outFormat) = 0;
    virtual int Process(int mode, const float* in, int* inFrames, float* out, int* outFrames) = 0;
    virtual HRESULT ReleaseDsp() = 0;

    // Any thread. Under the lock: copies the current slot (programBytes) to `dest`; returns the
    // changed flag and clears it.
    bool SnapshotProgram(void* dest);
    // Low byte of program word `word` of the current slot (the Output switch), read under the lock.
    uint8_t ProgramByte(int word);
    // Filter (SetMediaType): which 0 = input, 1 = output; the record stays owned by the filter.
    HRESULT SetWaveFormat(const WAVEFORMATEX* format, int which);
    // Posts WM_COMMAND (code << 16 | command id) to every registered editor window.
    HRESULT NotifyEditors(int code);
    HRESULT NotifyControl(int controlId);
    // Loads factory program `index` into the current slot through SetProgram (no notification).
    HRESULT LoadFactoryProgram(int index);
    // Makes slot 0 (A) or 1 (B) current without applying it (filter construction order).
    void SetCurrentSlotIndex(int slot);

    // Applies a complete program to the current slot with every word clamped as its setter
    // would; sets changed and dirty; no editor notification. Implemented by each effect.
    virtual HRESULT SetProgram(const void* source) = 0;
    HRESULT GetProgram(void* dest);

protected:
    const PluginDescriptor& m_plugin;
    // The remaining state (slots, lock, flags, notify table, wave-format pointers, meters, MIDI)
    // is declared by the implementation of this class.
};
