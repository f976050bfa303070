/*
 * Builds the editor page from its binding table, layout and kAmbrotFlanger.
 */
#include "flanger2_page.h"

#include "descriptor.h"

AmbrotFlangerPage::AmbrotFlangerPage(IUnknown* outer)
    : BoundPage(kAmbrotFlangerPageBindings, kAmbrotFlanger, kAmbrotFlangerPageLayout, outer, 0) {}
