// Client view of IEffectParams: the framework slots of each interface layout as COM methods. An
// effect's interface header derives from the layout's struct and declares its groups and extras
// in slot order (for the delay: delay_interface.h), so a page calls `params->SetGain(v, ch)`.
#pragma once

#include <windows.h>
#include <unknwn.h>
#include <mmreg.h>

// Layout A: slots 3..23 (framework meter row, MIDI).
struct IEffectParamsA : public IUnknown {
    // IUnknown fills slots 0..2 (QueryInterface, AddRef, Release), so the first method declared
    // here is slot 3. Callers reach each method by its vtable position, so adding, removing or
    // reordering a declaration in any layout moves every later slot and breaks any binary built
    // against the old order.
    virtual HRESULT STDMETHODCALLTYPE GetProgram(void* dest) = 0;                           // 3
    virtual HRESULT STDMETHODCALLTYPE SetProgram(const void* source) = 0;                   // 4
    // Layouts A and B both hold SetMidiController at slot 5. C has none, which is why C's later
    // methods sit lower.
    virtual HRESULT STDMETHODCALLTYPE SetMidiController(int controller, float value) = 0;   // 5
    virtual HRESULT STDMETHODCALLTYPE GetWaveFormat(WAVEFORMATEX* dest, int which) = 0;     // 6
    virtual HRESULT STDMETHODCALLTYPE RegisterEditorWindow(HWND window, int commandId) = 0; // 7
    virtual HRESULT STDMETHODCALLTYPE SelectProgramSlot(int slot) = 0;                      // 8
    virtual HRESULT STDMETHODCALLTYPE LoadProgramFile(const char* path) = 0;                // 9
    virtual HRESULT STDMETHODCALLTYPE SaveProgramFile(const char* path) = 0;                // 10
    virtual HRESULT STDMETHODCALLTYPE Undo() = 0;                                           // 11
    virtual HRESULT STDMETHODCALLTYPE Redo() = 0;                                           // 12
    virtual HRESULT STDMETHODCALLTYPE CopyProgramSlot() = 0;                                // 13
    virtual HRESULT STDMETHODCALLTYPE OpenMidiPorts() = 0;                                  // 14
    // The meter row follows the twelve slots that A shares with B and takes 15..23: level and
    // peak-hold getters and a reset, then three get/set byte pairs.
    virtual HRESULT STDMETHODCALLTYPE GetMeter(float* dest, int channel) = 0;               // 15
    // Unlike GetMeter, this takes no channel, so each call yields a single value for the whole
    // meter.
    virtual HRESULT STDMETHODCALLTYPE GetPeakHold(float* dest) = 0;                         // 16
    virtual HRESULT STDMETHODCALLTYPE ResetPeakHold() = 0;                                  // 17
    virtual HRESULT STDMETHODCALLTYPE GetMeterSource(BYTE* dest) = 0;                       // 18
    virtual HRESULT STDMETHODCALLTYPE SetMeterSource(BYTE value) = 0;                       // 19
    virtual HRESULT STDMETHODCALLTYPE GetMeterEnabled(BYTE* dest) = 0;                      // 20
    virtual HRESULT STDMETHODCALLTYPE SetMeterEnabled(BYTE value) = 0;                      // 21
    virtual HRESULT STDMETHODCALLTYPE GetMeterActive(BYTE* dest) = 0;                       // 22
    virtual HRESULT STDMETHODCALLTYPE SetMeterActive(BYTE value) = 0;                       // 23
};

// Layout B: slots 3..14 (the effect's own meters follow its groups).
struct IEffectParamsB : public IUnknown {
    // Slots 3..14 here match A's slots 3..14 name for name and in the same order, so code that
    // uses only these twelve calls the same positions through either layout.
    virtual HRESULT STDMETHODCALLTYPE GetProgram(void* dest) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetProgram(const void* source) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetMidiController(int controller, float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetWaveFormat(WAVEFORMATEX* dest, int which) = 0;
    virtual HRESULT STDMETHODCALLTYPE RegisterEditorWindow(HWND window, int commandId) = 0;
    virtual HRESULT STDMETHODCALLTYPE SelectProgramSlot(int slot) = 0;
    virtual HRESULT STDMETHODCALLTYPE LoadProgramFile(const char* path) = 0;
    virtual HRESULT STDMETHODCALLTYPE SaveProgramFile(const char* path) = 0;
    virtual HRESULT STDMETHODCALLTYPE Undo() = 0;
    virtual HRESULT STDMETHODCALLTYPE Redo() = 0;
    virtual HRESULT STDMETHODCALLTYPE CopyProgramSlot() = 0;
    // This is slot 14, the last framework slot of B. An effect's interface header declares its own
    // groups and meters from slot 15 on.
    virtual HRESULT STDMETHODCALLTYPE OpenMidiPorts() = 0;
};

// Layout C: slots 3..20 (second series, no MIDI, no slot copy).
struct IEffectParamsC : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetProgram(void* dest) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetProgram(const void* source) = 0;
    // Without SetMidiController, GetWaveFormat falls to slot 5, and every method through Redo sits
    // one slot below its place in A and B (Redo is 11 here and 12 there).
    virtual HRESULT STDMETHODCALLTYPE GetWaveFormat(WAVEFORMATEX* dest, int which) = 0;
    virtual HRESULT STDMETHODCALLTYPE RegisterEditorWindow(HWND window, int commandId) = 0;
    virtual HRESULT STDMETHODCALLTYPE SelectProgramSlot(int slot) = 0;
    virtual HRESULT STDMETHODCALLTYPE LoadProgramFile(const char* path) = 0;
    virtual HRESULT STDMETHODCALLTYPE SaveProgramFile(const char* path) = 0;
    virtual HRESULT STDMETHODCALLTYPE Undo() = 0;
    virtual HRESULT STDMETHODCALLTYPE Redo() = 0;
    // These are the same nine meter methods as A, in the same order, at slots 12..20 instead of
    // 15..23. The shift is three because C also lacks CopyProgramSlot and OpenMidiPorts as well as
    // SetMidiController.
    virtual HRESULT STDMETHODCALLTYPE GetMeter(float* dest, int channel) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPeakHold(float* dest) = 0;
    virtual HRESULT STDMETHODCALLTYPE ResetPeakHold() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMeterSource(BYTE* dest) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetMeterSource(BYTE value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMeterEnabled(BYTE* dest) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetMeterEnabled(BYTE value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMeterActive(BYTE* dest) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetMeterActive(BYTE value) = 0;
};
