#include "descriptor.h"

namespace {
constexpr GUID kFilterClsid = {0x16CB1200, 0x1F69, 0x11D2, {0x8D, 0x01, 0x4B, 0x57, 0x41, 0x5A, 0x00, 0x00}};
}

// clang-format off
const PluginDescriptor kZephGate = {
    L"ZephGate",                        // name
    kFilterClsid,                       // filter class id
    ClassIdOffset(kFilterClsid, 1),     // page 1
    GUID{},                             // page 2
    ClassIdOffset(kFilterClsid, 3),     // IEffectParams
    "ZGte",                             // program-file id
    8,                                  // program words
    8,                                  // fxp parameter count
    3,                                  // factory programs
    1,                                  // pages
    2,                                  // editor-window table entries
    "ZephLine.HLP",                     // help file
    900,                                // help context base
    MeterKind::Own,                     // meter
    true,                               // MIDI
    ChannelRule::EqualToInput,          // output channels
    -1,                                 // Output switch word
    false,                              // tail
    103,                                // name-plate bitmap
    InterfaceLayout::B,                 // interface layout
    nullptr,                            // page-2 title
    L"Software\\pernitode\\ZephLine",   // help registry key
};
// clang-format on
