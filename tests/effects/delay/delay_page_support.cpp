/*
 * Puts factory program 0 in both slots, leaving slot 0 current, and records program-file paths and
 * MIDI-port opens instead of reaching files or ports.
 */
#include "delay_page_support.h"

namespace pagetest {

RecordingDelayParams::RecordingDelayParams() {
    SetCurrentSlotIndex(1);
    LoadFactoryProgram(0);
    SetCurrentSlotIndex(0);
    LoadFactoryProgram(0);
}

// A null path is recorded as an empty string, here and on save.
HRESULT RecordingDelayParams::LoadProgramFile(const char* path) {
    loaded.emplace_back(path ? path : "");
    LoadFactoryProgram(loadPreset);
    NotifyEditors(0);
    return S_OK;
}

HRESULT RecordingDelayParams::SaveProgramFile(const char* path) {
    saved.emplace_back(path ? path : "");
    return S_OK;
}

HRESULT RecordingDelayParams::OpenMidiPorts() {
    ++openMidiPortsCalls;
    return S_OK;
}

} // namespace pagetest
