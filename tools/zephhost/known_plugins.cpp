#include "known_plugins.h"

#include "chorus/descriptor.h"
#include "compressor/descriptor.h"
#include "delay/descriptor.h"
#include "distortion/descriptor.h"
#include "filter/descriptor.h"
#include "flanger/descriptor.h"
#include "flanger2/descriptor.h"
#include "gate/descriptor.h"
#include "multitap/descriptor.h"
#include "paramEq/descriptor.h"
#include "phaser/descriptor.h"
#include "reverb/descriptor.h"
#include "stereo/descriptor.h"
#include "vocoder/descriptor.h"

namespace zephhost {
namespace {

const PluginDescriptor* const kAll[] = {
    &kZephFilter,  &kZephDelay,  &kZephMultiTap,  &kZephParamEQ,     &kZephCompressor,
    &kZephPhaser,  &kZephReverb, &kAmbrotVocoder, &kAmbrotFlanger,   &kZephChorus,
    &kZephFlanger, &kZephGate,   &kZephStereo,    &kPyrelDistortion,
};

} // namespace

const PluginDescriptor* const* knownPlugins(int* count) {
    *count = int(sizeof(kAll) / sizeof(kAll[0]));
    return kAll;
}

const PluginDescriptor* findKnownPlugin(const std::wstring& name) {
    for (const PluginDescriptor* plugin : kAll)
        if (lstrcmpiW(plugin->name, name.c_str()) == 0) return plugin;
    return nullptr;
}

} // namespace zephhost
