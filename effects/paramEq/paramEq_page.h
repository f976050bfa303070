// The equaliser's two editor pages. Page 1 ("ZephParamEQ") carries every parameter in five
// panels: master gain, Bass, Mid 1, Mid 2 and Treble, each band with its switch. Page 2
// ("Frequency Plot") shows the cascade's response with a gain and a frequency handle per band,
// the band switches and the two Q faders.
#pragma once

#include "effect_page.h"
#include "page_binding.h"
#include "paramEq_program.h"
#include "paramEq_interface.h"

// The parameters' controls are the ones their rows name (paramEq_program.h).
ZEPH_ROW_CONTROLS(EqParamControl, eq, EqRows, Gain);

// The other controls of both pages.
enum EqControl : int {
    kIdcBassOn = RowControl(eq::kRows[EqRows::kRowBandOn], 0),
    kIdcBassGain = RowControl(eq::kRows[EqRows::kRowBandGain], 0),
    kIdcBassFrequency = RowControl(eq::kRows[EqRows::kRowBandFrequency], 0),
    kIdcMid1On = RowControl(eq::kRows[EqRows::kRowBandOn], 1),
    kIdcMid1Gain = RowControl(eq::kRows[EqRows::kRowBandGain], 1),
    kIdcMid1Frequency = RowControl(eq::kRows[EqRows::kRowBandFrequency], 1),
    kIdcMid1Q = RowControl(eq::kRows[EqRows::kRowBandQ], 0),
    kIdcMid2On = RowControl(eq::kRows[EqRows::kRowBandOn], 2),
    kIdcMid2Gain = RowControl(eq::kRows[EqRows::kRowBandGain], 2),
    kIdcMid2Frequency = RowControl(eq::kRows[EqRows::kRowBandFrequency], 2),
    kIdcMid2Q = RowControl(eq::kRows[EqRows::kRowBandQ], 1),
    kIdcTrebleOn = RowControl(eq::kRows[EqRows::kRowBandOn], 3),
    kIdcTrebleGain = RowControl(eq::kRows[EqRows::kRowBandGain], 3),
    kIdcTrebleFrequency = RowControl(eq::kRows[EqRows::kRowBandFrequency], 3),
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
