// The delay's pages under test: the delay's parameter object with the operations that reach
// files and MIDI ports recorded, on the framework's page test kit.
#pragma once

#include "delay_interface.h"
#include "delay_page.h"
#include "delay_params.h"
#include "page_test_support.h"

namespace pagetest {

class RecordingDelayParams : public RecordingParams<DelayParams> {
public:
    RecordingDelayParams() : RecordingParams(2) {}
    IDelayParams* face() { return static_cast<IDelayParams*>(static_cast<void*>(privateInterface())); }
};

} // namespace pagetest
