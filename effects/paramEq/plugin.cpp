// The ZephParamEQ module's entry points for the framework.
#include "descriptor.h"
#include "paramEq_page.h"
#include "paramEq_params.h"
#include "plugin_module.h"

ZEPH_PLUGIN_MODULE(kZephParamEQ, EqParams, EqPage, EqPage2)
