// The ZephReverb module's entry points for the framework.
#include "descriptor.h"
#include "plugin_module.h"
#include "reverb_page.h"
#include "reverb_params.h"

ZEPH_PLUGIN_MODULE(kZephReverb, ReverbParams, ReverbPage)
