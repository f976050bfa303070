// The AmbrotFlanger module's entry points for the framework.
#include "descriptor.h"
#include "flanger2_page.h"
#include "flanger2_params.h"
#include "plugin_module.h"

ZEPH_PLUGIN_MODULE(kAmbrotFlanger, AmbrotFlangerParams, AmbrotFlangerPage)
