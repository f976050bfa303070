// The ZephGate module's entry points for the framework.
#include "descriptor.h"
#include "gate_page.h"
#include "gate_params.h"
#include "plugin_module.h"

ZEPH_PLUGIN_MODULE(kZephGate, GateParams, GatePage)
