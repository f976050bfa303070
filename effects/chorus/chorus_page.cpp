/*
 * Builds the chorus editor page from its bindings, descriptor and layout.
 */
#include "chorus_page.h"

#include "descriptor.h"

ChorusPage::ChorusPage(IUnknown* outer)
    : BoundPage(kChorusPageBindings, kZephChorus, kChorusPageLayout, outer, 0) {}
