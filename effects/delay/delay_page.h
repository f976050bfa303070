// The delay's two editor pages. Page 1 ("ZephDelay") edits each channel's gain, mix, delay time
// and feedback; page 2 ("RavarErodi") sets the delays as note counts of a tempo, with Free/Fit
// switches. Both share the filter faders, the output switch and the filter-mode rows.
#pragma once

#include "delay_interface.h"
#include "effect_page.h"

// Control ids of both pages.
enum DelayControl : int {
    kIdcGain = 1000,
    kIdcMix = 1001,
    kIdcDelay = 1002,
    kIdcFeedback = 1003,
    kIdcHighpass = 1004,
    kIdcLowpass = 1005,
    kIdcOutput = 1006,
    kIdcHpMode = 1007,
    kIdcLpMode = 1008,
    kIdcTempo = 1009,
    kIdcTempoLabel = 1010,
    kIdcFitLeft = 1011,
    kIdcNotesLeft = 1012,
    kIdcFitRight = 1013,
    kIdcNotesRight = 1014,
};

extern const EditorLayout kDelayPage1Layout;
extern const EditorLayout kDelayPage2Layout;

class DelayPage : public EffectPage {
public:
    explicit DelayPage(IUnknown* outer);
    int CreateControls() override;
    int RefreshControls(int id) override;
    INT_PTR OnReceiveMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
};

class DelayPage2 : public EffectPage2 {
public:
    explicit DelayPage2(IUnknown* outer);
    int CreateControls() override;
    int RefreshControls(int id) override;
    INT_PTR OnReceiveMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
};

// What both pages do alike (delay_page_common.cpp).
namespace delay_page {

// The Output button's and the filter-mode rows' texts.
void CreateSharedControls(EffectPage& page);
// Steps 1 of the refresh: with ID_EDITOR_REFRESH the input-dependent limits; returns the id the
// rest of the refresh works with (0 for all).
int RefreshInputLimits(EffectPage& page, IDelayParams* p, int id);
// Gain, mix, feedback (and page 1's delay) faders, filter faders, mode rows, Output switch and the
// fader modes that follow it. Returns whether the output is stereo.
bool RefreshShared(EffectPage& page, IDelayParams* p, int id, bool page2);
// The notifications of the shared controls: true when handled (setter, MIDI send, refresh).
bool HandleShared(EffectPage& page, IDelayParams* p, const ControlNotification& n);

} // namespace delay_page
