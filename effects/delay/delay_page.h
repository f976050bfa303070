// The delay's two editor pages. Page 1 ("ZephDelay") edits each channel's gain, mix, delay time
// and feedback; page 2 ("RavarErodi") sets the delays as note counts of a tempo, with Free/Fit
// switches. Both share the filter faders, the output switch and the filter-mode rows.
#pragma once

#include "delay_interface.h"
#include "effect_page.h"
#include "page_binding.h"
#include "delay_program.h"

// The parameters' controls are the ones their rows name (delay_program.h).
ZEPH_ROW_CONTROLS(DelayParamControl, delay, DelayRows, Gain, Mix, Delay, Feedback, Highpass, Lowpass, Output,
                  HpMode, LpMode, Tempo);

// The other controls of both pages.
enum DelayControl : int {
    kIdcTempoLabel = 1010,
    kIdcFitLeft = RowControl(delay::kRows[DelayRows::kRowFitMode], 0),
    kIdcNotesLeft = RowControl(delay::kRows[DelayRows::kRowFitDelay], 0),
    kIdcFitRight = RowControl(delay::kRows[DelayRows::kRowFitMode], 1),
    kIdcNotesRight = RowControl(delay::kRows[DelayRows::kRowFitDelay], 1),
};

extern const EditorLayout kDelayPage1Layout;
extern const EditorLayout kDelayPage2Layout;

// The controls bound to the delay's groups (delay_page_layout.cpp); page 2's note faders are the
// pages' own.
extern const PageBindingTable<IDelayParams> kDelayPage1Bindings;
extern const PageBindingTable<IDelayParams> kDelayPage2Bindings;

class DelayPage : public BoundPage<IDelayParams> {
public:
    explicit DelayPage(IUnknown* outer);
    int CreateControls() override;
    int RefreshControls(int id) override;
};

class DelayPage2 : public BoundPage<IDelayParams, EffectPage2> {
public:
    explicit DelayPage2(IUnknown* outer);
    int CreateControls() override;
    int RefreshControls(int id) override;
    INT_PTR OnReceiveMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
};

// What both pages do alike (delay_page_common.cpp).
namespace delay_page {

// The tempo as page 2's plate and note faders read it.
extern const SingleParam<IDelayParams> kTempo;

// The Output button's and the filter-mode rows' texts.
void CreateSharedControls(EffectPage& page);
// With ID_EDITOR_REFRESH (the input format may have changed): the Output button's enable and the
// low-pass fader's upper limit follow the input; the rest of the refresh then shows everything.
// Returns the id the rest of the refresh works with (0 for all).
int RefreshInputLimits(EffectPage& page, IDelayParams* p, int id);

} // namespace delay_page
