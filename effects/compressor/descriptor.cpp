#include "descriptor.h"

// clang-format off
const PluginDescriptor kZephCompressor = PluginDescriptorOf(
    // line, name, filter class id
    kZephLine, L"ZephCompressor", {0x03B3E600, 0x20FA, 0x11D2, {0x8D, 0x01, 0x4B, 0x57, 0x41, 0x5A, 0x00, 0x00}},
    // program-file id, program words, factory programs, help context base
    "ZCmp", 7, 7, 1000)
    .withPage2(L"Dynamics Plot")
    .withOwnMeter();
// clang-format on
