// The ZephFlanger module's entry points for the framework.
#include "descriptor.h"
#include "flanger_page.h"
#include "flanger_params.h"
#include "plugin_module.h"

ZEPH_PLUGIN_MODULE(kZephFlanger, FlangerParams, FlangerPage)
