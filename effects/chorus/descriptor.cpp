#include "descriptor.h"

// clang-format off
const PluginDescriptor kZephChorus = PluginDescriptorOf(
    // line, name, filter class id
    kZephLine, L"ZephChorus", {0x99B98040, 0xE515, 0x11D1, {0x8D, 0x01, 0x4B, 0x57, 0x41, 0x5A, 0x00, 0x00}},
    // program-file id, program words, factory programs, help context base
    "ZChr", 8, 5, 300)
    .withParamsIidOffset(2)
    .withOutputSwitch(7)
    .withTail();
// clang-format on
