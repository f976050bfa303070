#include "descriptor.h"

// clang-format off
const PluginDescriptor kZephMultiTap = PluginDescriptorOf(
    // line, name, filter class id
    kZephLine, L"ZephMultiTap", {0x037A1D00, 0x292C, 0x11D2, {0x8D, 0x01, 0x4B, 0x57, 0x41, 0x5A, 0x00, 0x00}},
    // program-file id, program words, factory programs, help context base
    "ZMTp", 37, 5, 500)
    .withOutputSwitch(34)
    .withTail()
    .withNamePlate(101);
// clang-format on
