#include "descriptor.h"

// clang-format off
const PluginDescriptor kZephFlanger = PluginDescriptorOf(
    // line, name, filter class id
    kZephLine, L"ZephFlanger", {0xDD399E20, 0xE5E4, 0x11D1, {0x8D, 0x01, 0x4B, 0x57, 0x41, 0x5A, 0x00, 0x00}},
    // program-file id, program words, factory programs, help context base
    "ZFlg", 8, 4, 200)
    .withParamsIidOffset(2)
    .withFxpParamCount(9)
    .withOutputSwitch(6)
    .withTail();
// clang-format on
