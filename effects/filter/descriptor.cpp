#include "descriptor.h"

namespace {
constexpr GUID kFilterClsid = {0x7EFC6AA0, 0xE5E8, 0x11D1, {0x8D, 0x01, 0x4B, 0x57, 0x41, 0x5A, 0x00, 0x00}};
}

// clang-format off
const PluginDescriptor kZephFilter = {
    L"ZephFilter",                      // name
    kFilterClsid,                       // filter class id
    ClassIdOffset(kFilterClsid, 1),     // page 1
    ClassIdOffset(kFilterClsid, 2),     // page 2
    ClassIdOffset(kFilterClsid, 4),     // IEffectParams
    "ZFil",                             // program-file id
    15,                                 // program words
    15,                                 // fxp parameter count
    7,                                  // factory programs
    2,                                  // pages
    4,                                  // editor-window table entries
    "ZephLine.HLP",                     // help file
    800,                                // help context base
    MeterKind::ShowMeter,               // meter
    true,                               // MIDI
    ChannelRule::OutputSwitch,          // output channels
    11,                                 // Output switch word
    false,                              // tail
    103,                                // name-plate bitmap
    InterfaceLayout::A,                 // interface layout
    L"Frequency Plot",                  // page-2 title
    L"Software\\pernitode\\ZephLine",   // help registry key
};
// clang-format on
