#include "descriptor.h"

// clang-format off
const PluginDescriptor kZephFilter = PluginDescriptorOf(
    // line, name, filter class id
    kZephLine, L"ZephFilter", {0x7EFC6AA0, 0xE5E8, 0x11D1, {0x8D, 0x01, 0x4B, 0x57, 0x41, 0x5A, 0x00, 0x00}},
    // program-file id, program words, factory programs, help context base
    "ZFil", 15, 7, 800)
    .withPage2(L"Frequency Plot")
    .withParamsIidOffset(4)
    .withOutputSwitch(11);
// clang-format on
