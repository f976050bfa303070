/*
 * Constructs the phaser page as a BoundPage over its binding table, descriptor and layout.
 */
#include "phaser_page.h"

#include "descriptor.h"

PhaserPage::PhaserPage(IUnknown* outer)
    : BoundPage(kPhaserPageBindings, kZephPhaser, kPhaserPageLayout, outer, 0) {}
