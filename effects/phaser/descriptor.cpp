#include "descriptor.h"

namespace {
constexpr GUID kFilterClsid = {0x3505F7A0, 0x2313, 0x11D2, {0x8D, 0x01, 0x4B, 0x57, 0x41, 0x5A, 0x00, 0x00}};
}

// clang-format off
const PluginDescriptor kZephPhaser = {
    L"ZephPhaser",                      // name
    kFilterClsid,                       // filter class id
    ClassIdOffset(kFilterClsid, 1),     // page 1
    GUID{},                             // page 2
    ClassIdOffset(kFilterClsid, 3),     // IEffectParams
    "ZPhs",                             // program-file id
    11,                                 // program words
    11,                                 // fxp parameter count
    6,                                  // factory programs
    1,                                  // pages
    2,                                  // editor-window table entries
    "ZephLine.HLP",                     // help file
    100,                                // help context base
    MeterKind::ShowMeter,               // meter
    true,                               // MIDI
    ChannelRule::OutputSwitch,          // output channels
    9,                                  // Output switch word
    false,                              // tail
    103,                                // name-plate bitmap
    InterfaceLayout::A,                 // interface layout
    nullptr,                            // page-2 title
    L"Software\\pernitode\\ZephLine",   // help registry key
};
// clang-format on
