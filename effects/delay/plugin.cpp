// The ZephDelay module's entry points for the framework.
#include "delay_page.h"
#include "delay_params.h"
#include "descriptor.h"
#include "plugin_module.h"

ZEPH_PLUGIN_MODULE(kZephDelay, DelayParams, DelayPage, DelayPage2)
