#include "reverb_page.h"

#include "descriptor.h"

namespace {

const wchar_t* const kRoomNames[6] = {L"Plate", L"Room 1", L"Room 2", L"Club", L"Hall 1", L"Hall 2"};

} // namespace

ReverbPage::ReverbPage(IUnknown* outer)
    : BoundPage(kReverbPageBindings, kZephReverb, kReverbPageLayout, outer, 0) {}

int ReverbPage::CreateControls() {
    if (!EffectPage::CreateControls()) return 0;
    CreateOutputSwitch(*this, kIdcOutput);
    SetRowTexts(control(kIdcType), kRoomNames, 6);
    return 1;
}

int ReverbPage::RefreshControls(int id) {
    if (!params<IReverbParams>() || !window()) return 0;
    // A format change may have made the input stereo, which leaves the switch nothing to decide.
    if (id == ID_EDITOR_REFRESH) {
        EnableOutputSwitch(*this, kIdcOutput);
        id = 0;
    }
    return BoundPage::RefreshControls(id);
}
