// The flanger's editor page: six faders (Gain, Mix, Speed, Delay, Feedback, Phase), the Output and
// Fx-Phase switches and the LFO-Shape row, in three panels.
#pragma once

#include "effect_page.h"
#include "flanger_interface.h"
#include "page_binding.h"

enum FlangerControl : int {
    kIdcGain = 1000,
    kIdcMix = 1001,
    kIdcSpeed = 1002,
    kIdcDelay = 1003,
    kIdcFeedback = 1004,
    kIdcPhase = 1005,
    kIdcOutput = 1006,
    kIdcFxPhase = 1007,
    kIdcLfoShape = 1008,
};

extern const EditorLayout kFlangerPageLayout;
extern const PageBindingTable<IFlangerParams> kFlangerPageBindings;

class FlangerPage : public BoundPage<IFlangerParams> {
public:
    explicit FlangerPage(IUnknown* outer);
    int CreateControls() override;
    // The Phase fader is enabled only while the output is stereo (the second channel's lead means
    // nothing on one channel).
    int RefreshControls(int id) override;
};
