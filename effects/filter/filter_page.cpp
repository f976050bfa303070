// Page 1: gain, filter, LFO and level tracking.
#include "descriptor.h"
#include "filter_page.h"

FilterPage::FilterPage(IUnknown* outer)
    : BoundPage(kFilterPage1Bindings, kZephFilter, kFilterPage1Layout, outer, 0) {}

// Base controls come first, then the marks and row texts both pages share; the LFO and tracking
// destination rows reuse one list of three texts.
int FilterPage::CreateControls() {
    EffectPage::CreateControls();
    filter_page::CreateSharedControls(*this);
    CreateOutputSwitch(*this, kIdcOutput);
    static const wchar_t* const kDests[3] = {L"Off", L"Freq", L"Q"};
    static const wchar_t* const kShapes[4] = {L"Rect", L"Saw", L"Triangle", L"Sine"};
    SetRowTexts(control(kIdcLfoDest), kDests, 3);
    SetRowTexts(control(kIdcLfoShape), kShapes, 4);
    SetRowTexts(control(kIdcTrackDest), kDests, 3);
    return 1;
}

int FilterPage::RefreshControls(int id) {
    IFilterParams* p = params<IFilterParams>();
    if (!p || !window()) return 1;
    // An editor refresh also enables the output switch, then runs as a full refresh with id 0.
    if (id == ID_EDITOR_REFRESH) {
        EnableOutputSwitch(*this, kIdcOutput);
        id = 0;
    }
    BoundPage::RefreshControls(id);
    // The frequency cap is reset only on a full refresh or a Mode change.
    if (id == 0 || id == kIdcMode) filter_page::ShowFrequencyLimit(*this, p);
    filter_page::ShowFilterControls(*this, p);
    // The channels differ by the LFO's phase only while the output is stereo.
    if (id == 0 || id == kIdcOutput)
        EnableWindow(control(kIdcLfoPhase), bindingTable().outputStereo(*this, p));
    return 1;
}
