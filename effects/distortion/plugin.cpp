// The PyrelDistortion module's entry points for the framework.
#include "descriptor.h"
#include "distortion_page.h"
#include "distortion_params.h"
#include "plugin_module.h"

ZEPH_PLUGIN_MODULE(kPyrelDistortion, DistortionParams, DistortionPage)
