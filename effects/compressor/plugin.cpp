// The ZephCompressor module's entry points for the framework.
#include "compressor_page.h"
#include "compressor_params.h"
#include "descriptor.h"
#include "plugin_module.h"

ZEPH_PLUGIN_MODULE(kZephCompressor, CompressorParams, CompressorPage, CompressorPage2)
