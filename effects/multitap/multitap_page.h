// The multi-tap delay's editor page: gain, mix, tap count, tempo plate, Free/Fit switch and grid
// fader, two plots that edit the taps as markers (x the tap's time; y its level in the upper plot,
// its stereo position in the lower one), the feed filters and the output switch.
#pragma once

#include "effect_page.h"
#include "multitap_interface.h"
#include "page_binding.h"
#include "multitap_program.h"

// The parameters' controls are the ones their rows name (multitap_program.h).
ZEPH_ROW_CONTROLS(MultiTapParamControl, multitap, MultiTapRows, Gain, Mix, Taps, Tempo, FitMode, Grid,
                  Highpass, Lowpass, Output, HpMode, LpMode);

// The page's other controls.
enum MultiTapControl : int {
    kIdcLevelPlot = 1006,
    kIdcPanPlot = 1007,
};

extern const EditorLayout kMultiTapPageLayout;
extern const PageBindingTable<IMultiTapParams> kMultiTapPageBindings;

class MultiTapPage : public BoundPage<IMultiTapParams> {
public:
    explicit MultiTapPage(IUnknown* outer);
    int CreateControls() override;
    int RefreshControls(int id) override;
    INT_PTR OnReceiveMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The plot notifications (the plot that has the focus names itself).
    bool handlePlot(IMultiTapParams* p, const ControlNotification& n);
    void showTimeGrid(IMultiTapParams* p, int id);
    // Both plots' markers: a tap's time moves both.
    void showMarkers(IMultiTapParams* p);
    bool outsidePlot(float v) const { return v < -0.05f || v > 1.05f; }

    int m_pendingRemoval = -1; // the tap whose marker lies outside the plot during a drag
    bool m_posOutside = false;
    bool m_pos2Outside = false;
};
