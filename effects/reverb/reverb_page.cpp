/*
 * Builds the reverb page from its bindings, effect id and layout.
 */
#include "reverb_page.h"

#include "descriptor.h"

ReverbPage::ReverbPage(IUnknown* outer)
    : BoundPage(kReverbPageBindings, kZephReverb, kReverbPageLayout, outer, 0) {}
