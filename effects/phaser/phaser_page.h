// The phaser's editor page ("ZephPhaser"): gain; mix, centre frequency, notch width and the
// section count; the LFO's speed, the two intensities, the channel phase, the Output switch and
// the LFO shape.
#pragma once

#include "effect_page.h"
#include "page_binding.h"
#include "phaser_interface.h"

enum PhaserControl : int {
    kIdcGain = 1000,
    kIdcMix = 1001,
    kIdcFrequency = 1002,
    kIdcNotch = 1003,
    kIdcStages = 1004,
    kIdcSpeed = 1005,
    kIdcFreqInt = 1006,
    kIdcNotchInt = 1007,
    kIdcPhase = 1008,
    kIdcShape = 1009,
    kIdcOutput = 1010,
};

extern const EditorLayout kPhaserPageLayout;
// The controls bound to the phaser's groups (phaser_page_layout.cpp).
extern const PageBindingTable<IPhaserParams> kPhaserPageBindings;

class PhaserPage : public BoundPage<IPhaserParams> {
public:
    explicit PhaserPage(IUnknown* outer);
    int CreateControls() override;
    // With ID_EDITOR_REFRESH the Output button is enabled only for a mono input; the Phase fader
    // is enabled only while the output is stereo (the switch on or a stereo input).
    int RefreshControls(int id) override;
};
