// The ZephChorus module's entry points for the framework.
#include "chorus_page.h"
#include "chorus_params.h"
#include "descriptor.h"
#include "plugin_module.h"

ZEPH_PLUGIN_MODULE(kZephChorus, ChorusParams, ChorusPage)
