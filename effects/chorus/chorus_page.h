// The chorus's editor page: six faders (Gain, Mix, Speed, Depth, Delay, Width), the Output switch
// and the Voices row, in three panels.
#pragma once

#include "chorus_interface.h"
#include "effect_page.h"
#include "page_binding.h"

enum ChorusControl : int {
    kIdcGain = 1000,
    kIdcMix = 1001,
    kIdcSpeed = 1002,
    kIdcDepth = 1003,
    kIdcDelay = 1004,
    kIdcWidth = 1005,
    kIdcVoices = 1006,
    kIdcOutput = 1007,
};

extern const EditorLayout kChorusPageLayout;
extern const PageBindingTable<IChorusParams> kChorusPageBindings;

class ChorusPage : public BoundPage<IChorusParams> {
public:
    explicit ChorusPage(IUnknown* outer);
    int CreateControls() override;
    // The Width fader is enabled only while the output is stereo (the channels' lead and the
    // panning mean nothing on one channel).
    int RefreshControls(int id) override;
    INT_PTR OnReceiveMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
};
