// The noise gate's editor page: its own input and output meters with their reset buttons, the
// Gain, Open, Close, envelope and Volume faders, the four stage lights, and an inert Pre-Filter
// group. The page without the framework's meter row.
#pragma once

#include "effect_page.h"
#include "gate_interface.h"
#include "page_binding.h"
#include "gate_program.h"

// The parameters' controls are the ones their rows name (gate_program.h).
ZEPH_ROW_CONTROLS(GateParamControl, gate, GateRows, Gain, Open, Close, Attack, Decay, Sustain, Release,
                  Volume);

// The page's other controls.
enum GateControl : int {
    kIdcInputMeter = 1000,
    kIdcInputReset = 1001,
    kIdcFilterType = 1003,
    kIdcFilterQ = 1004,
    kIdcFilterFreq = 1005,
    kIdcAttackLight = 1008,
    kIdcDecayLight = 1010,
    kIdcSustainLight = 1012,
    kIdcReleaseLight = 1014,
    kIdcOutputMeter = 1017,
    kIdcOutputReset = 1018,
};

extern const EditorLayout kGatePageLayout;
extern const PageBindingTable<IGateParams> kGatePageBindings;

class GatePage : public BoundPage<IGateParams> {
public:
    explicit GatePage(IUnknown* outer);
    // The framework's controls (the layout's texts and marks), then the inert Pre-Filter faders,
    // the lights' colours and the reset buttons' texts.
    int CreateControls() override;
    // The Close fader cannot be moved above Open: its upper limit follows Open before its value
    // is shown (refreshed with Open, since moving Open moves Close).
    int RefreshControls(int id) override;
    // The two meters and the four stage lights.
    int OnMeterTimer() override;
    // The reset buttons under the meters; the faders through the table; the rest the framework's.
    INT_PTR OnReceiveMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
};
