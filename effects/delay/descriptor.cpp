#include "descriptor.h"

// clang-format off
const PluginDescriptor kZephDelay = PluginDescriptorOf(
    // line, name, filter class id
    kZephLine, L"ZephDelay", {0xE4EF47A0, 0xE5D0, 0x11D1, {0x8D, 0x01, 0x4B, 0x57, 0x41, 0x5A, 0x00, 0x00}},
    // program-file id, program words, factory programs, help context base
    "ZDly", 17, 4, 400)
    .withPage2(L"RavarErodi")
    .withFxpParamCount(18)
    .withOutputSwitch(14)
    .withTail()
    .withNamePlate(101);
// clang-format on
