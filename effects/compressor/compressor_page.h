// The compressor's two editor pages in the meter-less page form, each with the compressor's own
// meters: input level with its peak-hold reset at the left, gain reduction and output level with
// its reset at the right. Page 1 ("ZephCompressor") carries all seven parameters as faders; page 2
// ("Dynamics Plot") the static transfer curve with four handles (threshold, gain, ratio, volume)
// beside the Softness, Attack and Release faders.
#pragma once

#include "compressor_interface.h"
#include "effect_page.h"
#include "page_binding.h"
#include "compressor_program.h"

// The parameters' controls are the ones their rows name (compressor_program.h).
ZEPH_ROW_CONTROLS(CompressorParamControl, compressor, CompressorRows, Gain, Threshold, Ratio, Softness,
                  Attack, Release, Volume);

// The other controls of both pages.
enum CompressorControl : int {
    kIdcInputMeter = 1001,
    kIdcInputReset = 1002,
    kIdcReduction = 1008,
    kIdcOutputMeter = 1010,
    kIdcOutputReset = 1011,
    kIdcPlot = 1012,
};

// The dynamics plot's markers.
enum CompressorMarker : int { kMarkerThreshold, kMarkerGain, kMarkerRatio, kMarkerVolume, kMarkerCount };

extern const EditorLayout kCompressorPage1Layout;
extern const EditorLayout kCompressorPage2Layout;
extern const PageBindingTable<ICompressorParams> kCompressorPage1Bindings;
extern const PageBindingTable<ICompressorParams> kCompressorPage2Bindings;

class CompressorPage : public BoundPage<ICompressorParams> {
public:
    explicit CompressorPage(IUnknown* outer);
    int CreateControls() override;
    int RefreshControls(int id) override;
    int OnMeterTimer() override;
    INT_PTR OnReceiveMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CompressorPage2 : public BoundPage<ICompressorParams, EffectPage2> {
public:
    explicit CompressorPage2(IUnknown* outer);
    int CreateControls() override;
    int RefreshControls(int id) override;
    int OnMeterTimer() override;
    INT_PTR OnReceiveMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
};

// The graph plot's callback: the output level in dB against the input level of the whole plug-in
// (gain, the static curve with its knee, make-up and volume) as client rows of the plot for each
// column left .. right; userData is the ICompressorParams pointer. Either curve index draws the
// same curve. Nothing is written for a null pointer or a rectangle with right < left. Each row is
// clamped to top + 1 .. bottom + 1.
void WINAPI DrawTransferCurve(LPARAM userData, int curve, const RECT* plotRect, int* rows);

// What both pages do alike (compressor_page_common.cpp).
namespace compressor_page {

// The "Reset" texts of the two reset buttons.
void CreateSharedControls(EffectPage& page);
// The three meters from the own meter accessors; a control that does not exist is skipped.
void ShowMeters(EffectPage& page, ICompressorParams* p);
// BTN_CLICKED of the reset buttons: the peak hold cleared. False for any other message.
bool HandleReset(ICompressorParams* p, const ControlNotification& n);

} // namespace compressor_page
