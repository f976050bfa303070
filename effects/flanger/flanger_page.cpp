#include "flanger_page.h"

#include "descriptor.h"

namespace {

const wchar_t* const kShapeRows[2] = {L"Triangle", L"Sine"};

} // namespace

FlangerPage::FlangerPage(IUnknown* outer)
    : BoundPage(kFlangerPageBindings, kZephFlanger, kFlangerPageLayout, outer, 0) {}

int FlangerPage::CreateControls() {
    if (!EffectPage::CreateControls()) return 0;
    CreateOutputSwitch(*this, kIdcOutput);
    SetButtonTexts(control(kIdcFxPhase), L"normal", L"invert");
    SetRowTexts(control(kIdcLfoShape), kShapeRows, 2);
    return 1;
}

int FlangerPage::RefreshControls(int id) {
    IFlangerParams* p = params<IFlangerParams>();
    if (!p || !window()) return 0;
    if (id == ID_EDITOR_REFRESH) {
        EnableOutputSwitch(*this, kIdcOutput);
        id = 0;
    }
    BoundPage::RefreshControls(id);
    if (id == 0 || id == kIdcOutput)
        if (HWND phase = control(kIdcPhase)) EnableWindow(phase, bindingTable().outputStereo(*this, p));
    return 1;
}
