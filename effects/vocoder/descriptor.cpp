#include "descriptor.h"

// clang-format off
const PluginDescriptor kAmbrotVocoder = PluginDescriptorOf(
    // line, name, filter class id
    kAmbrotLine, L"AmbrotVocoder", {0x3E8321C0, 0x3305, 0x11D2, {0x8D, 0x01, 0x4B, 0x57, 0x41, 0x5A, 0x00, 0x00}},
    // program-file id, program words, factory programs, help context base
    "AVoc", 18, 1, 100)
    .withPage2(L"Filter")
    .withHelpFile("AmbrLine.HLP") // under its line's key, a file of its own
    .withNamePlate(101);
// clang-format on
