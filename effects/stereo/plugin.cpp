// The ZephStereo module's entry points for the framework.
#include "descriptor.h"
#include "plugin_module.h"
#include "stereo_page.h"
#include "stereo_params.h"

ZEPH_PLUGIN_MODULE(kZephStereo, StereoParams, StereoPage)
