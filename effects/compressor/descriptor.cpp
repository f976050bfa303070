#include "descriptor.h"

namespace {
constexpr GUID kFilterClsid = {0x03B3E600, 0x20FA, 0x11D2, {0x8D, 0x01, 0x4B, 0x57, 0x41, 0x5A, 0x00, 0x00}};
}

// clang-format off
const PluginDescriptor kZephCompressor = {
    L"ZephCompressor",                  // name
    kFilterClsid,                       // filter class id
    ClassIdOffset(kFilterClsid, 1),     // page 1
    ClassIdOffset(kFilterClsid, 2),     // page 2
    ClassIdOffset(kFilterClsid, 3),     // IEffectParams
    "ZCmp",                             // program-file id
    7,                                  // program words
    7,                                  // fxp parameter count
    7,                                  // factory programs
    2,                                  // pages
    4,                                  // editor-window table entries
    "ZephLine.HLP",                     // help file
    1000,                               // help context base
    MeterKind::Own,                     // meter
    true,                               // MIDI
    ChannelRule::EqualToInput,          // output channels
    -1,                                 // Output switch word
    false,                              // tail
    103,                                // name-plate bitmap
    InterfaceLayout::B,                 // interface layout
    L"Dynamics Plot",                   // page-2 title
    L"Software\\pernitode\\ZephLine",   // help registry key
};
// clang-format on
