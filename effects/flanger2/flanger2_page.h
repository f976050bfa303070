// The second flanger's editor page: eight faders (Gain, Mix, Speed, Delay, Feedback, LowPass,
// Distortion, Phase), the Output and Fx-Phase switches and the LFO-Shape row, in three panels, with
// the second series' value labels; nothing is sent as MIDI.
#pragma once

#include "effect_page.h"
#include "flanger2_interface.h"
#include "page_binding.h"

enum AmbrotFlangerControl : int {
    kIdcGain = 1000,
    kIdcMix = 1001,
    kIdcSpeed = 1002,
    kIdcDelay = 1003,
    kIdcFeedback = 1004,
    kIdcLowPass = 1005,
    kIdcDistortion = 1006,
    kIdcPhase = 1007,
    kIdcOutput = 1008,
    kIdcFxPhase = 1009,
    kIdcLfoShape = 1010,
};

extern const EditorLayout kAmbrotFlangerPageLayout;
extern const PageBindingTable<IAmbrotFlangerParams> kAmbrotFlangerPageBindings;

class AmbrotFlangerPage : public BoundPage<IAmbrotFlangerParams> {
public:
    explicit AmbrotFlangerPage(IUnknown* outer);
    int CreateControls() override;
    // The Phase fader is enabled only while the output is stereo (the second channel's lead means
    // nothing on one channel).
    int RefreshControls(int id) override;
};
