// The equaliser's two editor pages. Page 1 ("ZephParamEQ") carries every parameter in five
// panels: master gain, Bass, Mid 1, Mid 2 and Treble, each band with its switch. Page 2
// ("Frequency Plot") shows the cascade's response with a gain and a frequency handle per band,
// the band switches and the two Q faders.
#pragma once

#include "effect_page.h"
#include "page_binding.h"
#include "paramEq_interface.h"

// Control ids of both pages.
enum EqControl : int {
    kIdcGain = 1000,
    kIdcBassOn = 1001,
    kIdcBassGain = 1002,
    kIdcBassFrequency = 1003,
    kIdcMid1On = 1004,
    kIdcMid1Gain = 1005,
    kIdcMid1Frequency = 1006,
    kIdcMid1Q = 1007,
    kIdcMid2On = 1008,
    kIdcMid2Gain = 1009,
    kIdcMid2Frequency = 1010,
    kIdcMid2Q = 1011,
    kIdcTrebleOn = 1012,
    kIdcTrebleGain = 1013,
    kIdcTrebleFrequency = 1014,
    kIdcPlot = 1500,
};

// Per band: its switch, gain and frequency faders and Q fader (0: none).
struct EqBandControls {
    int on, gain, frequency, q;
};
extern const EqBandControls kEqBandControls[4];

extern const EditorLayout kEqPage1Layout;
extern const EditorLayout kEqPage2Layout;
extern const PageBindingTable<IEqParams> kEqPage1Bindings;
extern const PageBindingTable<IEqParams> kEqPage2Bindings;

class EqPage : public BoundPage<IEqParams> {
public:
    explicit EqPage(IUnknown* outer);
    int CreateControls() override;
    int RefreshControls(int id) override;
    INT_PTR OnReceiveMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
};

class EqPage2 : public BoundPage<IEqParams, EffectPage2> {
public:
    explicit EqPage2(IUnknown* outer);
    int CreateControls() override;
    int RefreshControls(int id) override;
    INT_PTR OnReceiveMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void attachSections(IEqParams* p);
    void showMarkers(IEqParams* p);
};

namespace eq_page {

// The input's rate, 44100 when no format is known (as the signal processing).
double InputRate(IEqParams* p);
bool BandOn(IEqParams* p, int band);
// After the framework: a click of a control no row binds (the meter row) is refreshed.
void RefreshUnboundClick(EffectPage& page, const PageBindings& rows, UINT message, WPARAM wParam,
                         LPARAM lParam);

} // namespace eq_page
