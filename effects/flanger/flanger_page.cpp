/*
 * Builds the flanger's page from its bindings, descriptor and layout.
 */
#include "flanger_page.h"

#include "descriptor.h"

FlangerPage::FlangerPage(IUnknown* outer)
    : BoundPage(kFlangerPageBindings, kZephFlanger, kFlangerPageLayout, outer, 0) {}
