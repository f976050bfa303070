// The delay's pages under test: the delay's parameter object with the operations that reach
// files and MIDI ports recorded, beside the framework's page test kit.
#pragma once

#include "delay_interface.h"
#include "delay_page.h"
#include "delay_params.h"
#include "page_test_support.h"

namespace pagetest {

// A load applies factory program `loadPreset` and tells the editors, as the file part does.
class RecordingDelayParams : public DelayParams {
public:
    // Both slots hold factory program 0, as the filter leaves them.
    RecordingDelayParams();
    HRESULT LoadProgramFile(const char* path) override;
    HRESULT SaveProgramFile(const char* path) override;
    HRESULT OpenMidiPorts() override;
    IDelayParams* face() { return static_cast<IDelayParams*>(static_cast<void*>(privateInterface())); }

    std::vector<std::string> loaded, saved;
    int openMidiPortsCalls = 0;
    int loadPreset = 2;
};

} // namespace pagetest
