#include "descriptor.h"

// clang-format off
const PluginDescriptor kZephStereo = PluginDescriptorOf(
    // line, name, filter class id
    kZephLine, L"ZephStereo", {0xA1A927E0, 0xFD9F, 0x11D1, {0x8D, 0x01, 0x4B, 0x57, 0x41, 0x5A, 0x00, 0x00}},
    // program-file id, program words, factory programs, help context base
    "ZStr", 5, 6, 1300)
    .withAlwaysTwoOutputs()
    .withTail();
// clang-format on
