#include "descriptor.h"

// clang-format off
const PluginDescriptor kZephPhaser = PluginDescriptorOf(
    // line, name, filter class id
    kZephLine, L"ZephPhaser", {0x3505F7A0, 0x2313, 0x11D2, {0x8D, 0x01, 0x4B, 0x57, 0x41, 0x5A, 0x00, 0x00}},
    // program-file id, program words, factory programs, help context base
    "ZPhs", 11, 6, 100)
    .withOutputSwitch(9);
// clang-format on
