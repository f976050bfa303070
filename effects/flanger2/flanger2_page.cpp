#include "flanger2_page.h"

#include "descriptor.h"
#include "output_follower.h"

namespace {

const wchar_t* const kShapeRows[2] = {L"Triangle", L"Sine"};

} // namespace

AmbrotFlangerPage::AmbrotFlangerPage(IUnknown* outer)
    : BoundPage(kAmbrotFlangerPageBindings, kAmbrotFlanger, kAmbrotFlangerPageLayout, outer, 0) {}

int AmbrotFlangerPage::CreateControls() {
    if (!EffectPage::CreateControls()) return 0;
    CreateOutputSwitch(*this, kIdcOutput);
    SetButtonTexts(control(kIdcFxPhase), L"normal", L"invert");
    SetRowTexts(control(kIdcLfoShape), kShapeRows, 2);
    return 1;
}

int AmbrotFlangerPage::RefreshControls(int id) {
    return RefreshWithOutputFollower(*this, id, kIdcOutput, kIdcPhase);
}
