#include "phaser_page.h"

#include "descriptor.h"

namespace {

const wchar_t* const kStageTexts[8] = {L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8"};
const wchar_t* const kShapeTexts[3] = {L"Saw", L"Triangle", L"Sine"};

} // namespace

PhaserPage::PhaserPage(IUnknown* outer)
    : BoundPage(kPhaserPageBindings, kZephPhaser, kPhaserPageLayout, outer, 0) {}

int PhaserPage::CreateControls() {
    if (!EffectPage::CreateControls()) return 0;
    SetRowTexts(control(kIdcStages), kStageTexts, 8);
    CreateOutputSwitch(*this, kIdcOutput);
    SetRowTexts(control(kIdcShape), kShapeTexts, 3);
    return 1;
}

int PhaserPage::RefreshControls(int id) {
    IPhaserParams* p = params<IPhaserParams>();
    if (!p || !window()) return 0;
    if (id == ID_EDITOR_REFRESH) {
        EnableOutputSwitch(*this, kIdcOutput);
        id = 0;
    }
    BoundPage::RefreshControls(id);
    if (id == 0 || id == kIdcOutput)
        EnableWindow(control(kIdcPhase), bindingTable().outputStereo(*this, p) ? TRUE : FALSE);
    return 1;
}
