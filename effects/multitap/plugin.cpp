// The ZephMultiTap module's entry points for the framework.
#include "descriptor.h"
#include "multitap_page.h"
#include "multitap_params.h"
#include "plugin_module.h"

ZEPH_PLUGIN_MODULE(kZephMultiTap, MultiTapParams, MultiTapPage)
