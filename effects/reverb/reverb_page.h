// The reverb's editor page: faders for gain, mix, time, diffusion, colour and damping, a button
// row for the room type and the Output switch.
#pragma once

#include "effect_page.h"
#include "page_binding.h"
#include "reverb_interface.h"

enum ReverbControl : int {
    kIdcGain = 1000,
    kIdcMix = 1001,
    kIdcType = 1002,
    kIdcTime = 1003,
    kIdcDiffusion = 1004,
    kIdcColor = 1005,
    kIdcDamp = 1006,
    kIdcOutput = 1007,
};

extern const EditorLayout kReverbPageLayout;
extern const PageBindingTable<IReverbParams> kReverbPageBindings;

class ReverbPage : public BoundPage<IReverbParams> {
public:
    explicit ReverbPage(IUnknown* outer);
    int CreateControls() override;
    int RefreshControls(int id) override;
};
