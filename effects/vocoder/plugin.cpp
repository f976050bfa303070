// The AmbrotVocoder module's entry points for the framework.
#include "descriptor.h"
#include "plugin_module.h"
#include "vocoder_page.h"
#include "vocoder_params.h"

ZEPH_PLUGIN_MODULE(kAmbrotVocoder, VocoderParams, VocoderPage, VocoderPage2)
