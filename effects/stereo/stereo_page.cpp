/*
 * Constructs the stereo editor page from its binding table, descriptor and layout.
 */
#include "stereo_page.h"

#include "descriptor.h"

StereoPage::StereoPage(IUnknown* outer)
    : BoundPage(kStereoPageBindings, kZephStereo, kStereoPageLayout, outer, 0) {}
