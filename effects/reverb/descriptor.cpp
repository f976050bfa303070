#include "descriptor.h"

// clang-format off
const PluginDescriptor kZephReverb = PluginDescriptorOf(
    // line, name, filter class id
    kZephLine, L"ZephReverb", {0x212B9C40, 0xE5E6, 0x11D1, {0x8D, 0x01, 0x4B, 0x57, 0x41, 0x5A, 0x00, 0x00}},
    // program-file id, program words, factory programs, help context base
    "ZRev", 8, 7, 1200)
    .withOutputSwitch(7)
    .withTail();
// clang-format on
