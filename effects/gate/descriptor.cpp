#include "descriptor.h"

// clang-format off
const PluginDescriptor kZephGate = PluginDescriptorOf(
    // line, name, filter class id
    kZephLine, L"ZephGate", {0x16CB1200, 0x1F69, 0x11D2, {0x8D, 0x01, 0x4B, 0x57, 0x41, 0x5A, 0x00, 0x00}},
    // program-file id, program words, factory programs, help context base
    "ZGte", 8, 3, 900)
    .withOwnMeter();
// clang-format on
