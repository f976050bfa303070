#include "descriptor.h"

// clang-format off
const PluginDescriptor kAmbrotFlanger = PluginDescriptorOf(
    // line, name, filter class id
    kAmbrotLine, L"AmbrotFlanger", {0x0E255A00, 0x9C3E, 0x11D2, {0x8D, 0x01, 0x4B, 0x57, 0x41, 0x5A, 0x00, 0x00}},
    // program-file id, program words, factory programs, help context base
    "AFlg", 10, 1, 200)
    .withFxpParamCount(11)
    .withOutputSwitch(8)
    .withTail()
    .withShowMeterDefault(false);
// clang-format on
