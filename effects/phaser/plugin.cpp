// The ZephPhaser module's entry points for the framework.
#include "descriptor.h"
#include "phaser_page.h"
#include "phaser_params.h"
#include "plugin_module.h"

ZEPH_PLUGIN_MODULE(kZephPhaser, PhaserParams, PhaserPage)
