#include "descriptor.h"

// clang-format off
const PluginDescriptor kZephParamEQ = PluginDescriptorOf(
    // line, name, filter class id
    kZephLine, L"ZephParamEQ", {0x79F18D40, 0xE5E5, 0x11D1, {0x8D, 0x01, 0x4B, 0x57, 0x41, 0x5A, 0x00, 0x00}},
    // program-file id, program words, factory programs, help context base
    "ZPEQ", 12, 5, 600)
    .withPage2(L"Frequency Plot")
    .withFxpParamCount(15);
// clang-format on
