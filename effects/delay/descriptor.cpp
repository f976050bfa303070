#include "descriptor.h"

namespace {
constexpr GUID kFilterClsid = {0xE4EF47A0, 0xE5D0, 0x11D1, {0x8D, 0x01, 0x4B, 0x57, 0x41, 0x5A, 0x00, 0x00}};
}

// clang-format off
const PluginDescriptor kZephDelay = {
    L"ZephDelay",                       // name
    kFilterClsid,                       // filter class id
    ClassIdOffset(kFilterClsid, 1),     // page 1
    ClassIdOffset(kFilterClsid, 2),     // page 2
    ClassIdOffset(kFilterClsid, 3),     // IEffectParams
    "ZDly",                             // program-file id
    17,                                 // program words
    18,                                 // fxp parameter count
    4,                                  // factory programs
    2,                                  // pages
    4,                                  // editor-window table entries
    "ZephLine.HLP",                     // help file
    400,                                // help context base
    MeterKind::ShowMeter,               // meter
    true,                               // MIDI
    ChannelRule::OutputSwitch,          // output channels
    14,                                 // Output switch word
    true,                               // tail
    101,                                // name-plate bitmap
    InterfaceLayout::A,                 // interface layout
    L"RavarErodi",                      // page-2 title
    L"Software\\pernitode\\ZephLine",   // help registry key
};
// clang-format on
