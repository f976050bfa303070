// The noise gate's editor page: its own input and output meters with their reset buttons, the
// Gain, Open, Close, envelope and Volume faders, the four stage lights, and an inert Pre-Filter
// group. The page without the framework's meter row.
#pragma once

#include "effect_page.h"
#include "gate_interface.h"
#include "page_binding.h"

enum GateControl : int {
    kIdcInputMeter = 1000,
    kIdcInputReset = 1001,
    kIdcGain = 1002,
    kIdcFilterType = 1003,
    kIdcFilterQ = 1004,
    kIdcFilterFreq = 1005,
    kIdcOpen = 1006,
    kIdcClose = 1007,
    kIdcAttackLight = 1008,
    kIdcAttack = 1009,
    kIdcDecayLight = 1010,
    kIdcDecay = 1011,
    kIdcSustainLight = 1012,
    kIdcSustain = 1013,
    kIdcReleaseLight = 1014,
    kIdcRelease = 1015,
    kIdcVolume = 1016,
    kIdcOutputMeter = 1017,
    kIdcOutputReset = 1018,
};

extern const EditorLayout kGatePageLayout;
extern const PageBindingTable<IGateParams> kGatePageBindings;

// Scale marks of the Attack, Decay and Release faders (positions along the fader).
struct GateFaderMarks {
    int id;
    const float* marks;
    int count;
};
extern const GateFaderMarks kGateFaderMarks[3];

class GatePage : public BoundPage<IGateParams> {
public:
    explicit GatePage(IUnknown* outer);
    // The framework's controls, then the Pre-Filter rows, the lights' colours, the reset buttons'
    // texts and the time faders' scale marks.
    int CreateControls() override;
    // The Close fader cannot be moved above Open: its upper limit follows Open before its value
    // is shown (refreshed with Open, since moving Open moves Close).
    int RefreshControls(int id) override;
    // The two meters and the four stage lights.
    int OnMeterTimer() override;
    // The reset buttons under the meters; the faders through the table; the rest the framework's.
    INT_PTR OnReceiveMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
};
