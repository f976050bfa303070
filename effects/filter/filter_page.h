// The filter's two editor pages. Page 1 ("ZephFilter") carries all fifteen parameters in four
// panels: gain, filter, LFO and level tracking. Page 2 ("Frequency Plot") repeats gain, mix,
// frequency, Q, mode and poles beside the frequency response, whose handles move the gain, the
// dry level, the frequency, the Q and the band edges.
#pragma once

#include "effect_page.h"
#include "filter_interface.h"
#include "page_binding.h"
#include "filter_program.h"

// The parameters' controls are the ones their rows name (filter_program.h).
ZEPH_ROW_CONTROLS(FilterParamControl, filter, FilterRows, Gain, Mix, Frequency, Q, Mode, Poles, LfoFrequency,
                  LfoAmount, Output, LfoPhase, LfoShape, LfoDest, TrackSlope, TrackAmount, TrackDest);

// The other controls of both pages.
enum FilterControl : int {
    kIdcPlot = 1500,
};

extern const EditorLayout kFilterPage1Layout;
extern const EditorLayout kFilterPage2Layout;
extern const PageBindingTable<IFilterParams> kFilterPage1Bindings;
extern const PageBindingTable<IFilterParams> kFilterPage2Bindings;

class FilterPage : public BoundPage<IFilterParams> {
public:
    explicit FilterPage(IUnknown* outer);
    int CreateControls() override;
    int RefreshControls(int id) override;
};

class FilterPage2 : public BoundPage<IFilterParams, EffectPage2> {
public:
    explicit FilterPage2(IUnknown* outer);
    int CreateControls() override;
    int RefreshControls(int id) override;
    INT_PTR OnReceiveMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void showMarkers(IFilterParams* p, int mode, int shownPoles);
    void attachSections(IFilterParams* p);
};

// What both pages do alike (filter_page_common.cpp).
namespace filter_page {

// The frequency fader's marks and the Mode and Poles rows' texts.
void CreateSharedControls(EffectPage& page);
// The frequency fader's upper limit: the current mode's cap at the input's rate, none without a
// format or when the cap lies above 10 kHz.
void ShowFrequencyLimit(EffectPage& page, IFilterParams* p);
// Whatever the id: the Q fader's lower limit and steps by mode, and the Poles row (in BP and BR
// "1 pol" shows as "2 pol" and "3 pol" as "4 pol"); the Q fader is disabled for a first-order
// LP or HP. Returns the shown pole row.
int ShowFilterControls(EffectPage& page, IFilterParams* p);

} // namespace filter_page
