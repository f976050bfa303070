/*
 * Constructs the vocoder's two editor pages, each passing its binding table, layout and outer
 * object to BoundPage.
 */
#include "vocoder_page.h"

#include "descriptor.h"

VocoderPage::VocoderPage(IUnknown* outer)
    : BoundPage(kVocoderPage1Bindings, kAmbrotVocoder, kVocoderPage1Layout, outer, 0) {}

VocoderPage2::VocoderPage2(IUnknown* outer)
    : BoundPage(kVocoderPage2Bindings, kAmbrotVocoder, kVocoderPage2Layout, outer) {}
