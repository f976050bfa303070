#include "vocoder_page.h"

#include "descriptor.h"

VocoderPage::VocoderPage(IUnknown* outer)
    : BoundPage(kVocoderPage1Bindings, kAmbrotVocoder, kVocoderPage1Layout, outer, 0) {}

int VocoderPage::CreateControls() {
    if (!EffectPage::CreateControls()) return 0;
    SetRowTexts(control(kIdcCarrierShape), kVocoderShapeRows, 3);
    return 1;
}

VocoderPage2::VocoderPage2(IUnknown* outer)
    : BoundPage(kVocoderPage2Bindings, kAmbrotVocoder, kVocoderPage2Layout, outer) {}
