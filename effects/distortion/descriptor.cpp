#include "descriptor.h"

// clang-format off
const PluginDescriptor kPyrelDistortion = PluginDescriptorOf(
    // line, name, filter class id
    kPyrelLine, L"PyrelDistortion", {0x32011A80, 0xC8B3, 0x11D2, {0x8D, 0x01, 0x4B, 0x57, 0x41, 0x5A, 0x00, 0x00}},
    // program-file id, program words, factory programs, help context base
    "PDst", 7, 7, 100)
    .withOwnMeter();
// clang-format on
