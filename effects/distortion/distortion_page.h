// The distortion's one editor page ("PyrelDistortion", red): an input VU meter, the Gain fader,
// the five shaping faders under the "Compressor" panel, the Volume fader and an output VU meter.
// The faders are bound to their groups by the page's table; the meters show the effect's own
// input and output levels and peak holds; the "Reset" button under each meter clears its peak
// hold.
#pragma once

#include "distortion_interface.h"
#include "effect_page.h"
#include "page_binding.h"
#include "distortion_program.h"

// The parameters' controls are the ones their rows name (distortion_program.h).
ZEPH_ROW_CONTROLS(DistortionParamControl, distortion, DistortionRows, Gain, Distortion, Zero, Asymmetry,
                  Clipback, Softclip, Volume);

// The page's other controls.
enum DistortionControl : int {
    kIdcInputMeter = 1000,
    kIdcInputButton = 1001,
    kIdcOutputMeter = 1009,
    kIdcOutputButton = 1010,
};

extern const EditorLayout kDistortionPageLayout;
extern const PageBindingTable<IDistortionParams> kDistortionPageBindings;

// The framework page (meter-less form) with the binding table: every fader's move or typed text
// goes to its group's setter or parser, then its MIDI send, then the fader's refresh; the meter
// timer shows the own meters, the buttons under them reset their peak holds; everything else is
// the framework's.
class DistortionPage : public BoundPage<IDistortionParams> {
public:
    explicit DistortionPage(IUnknown* outer);

    // The framework's, then the "Reset" texts of the two buttons under the meters.
    int CreateControls() override;
    // A click of a button under a meter resets that meter's peak hold; everything else as the
    // bound page.
    INT_PTR OnReceiveMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // The framework's (nothing in this form), then each meter: left level without redraw, right
    // level with, then the peak hold. Returns 1; a missing control is skipped.
    int OnMeterTimer() override;
};
