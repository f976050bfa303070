// The ZephFilter module's entry points for the framework.
#include "descriptor.h"
#include "filter_page.h"
#include "filter_params.h"
#include "plugin_module.h"

ZEPH_PLUGIN_MODULE(kZephFilter, FilterParams, FilterPage, FilterPage2)
