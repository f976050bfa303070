#include "descriptor.h"

namespace {
constexpr GUID kFilterClsid = {0x037A1D00, 0x292C, 0x11D2, {0x8D, 0x01, 0x4B, 0x57, 0x41, 0x5A, 0x00, 0x00}};
}

// clang-format off
const PluginDescriptor kZephMultiTap = {
    L"ZephMultiTap",                    // name
    kFilterClsid,                       // filter class id
    ClassIdOffset(kFilterClsid, 1),     // page 1
    GUID{},                             // page 2
    ClassIdOffset(kFilterClsid, 3),     // IEffectParams
    "ZMTp",                             // program-file id
    37,                                 // program words
    37,                                 // fxp parameter count
    5,                                  // factory programs
    1,                                  // pages
    2,                                  // editor-window table entries
    "ZephLine.HLP",                     // help file
    500,                                // help context base
    MeterKind::ShowMeter,               // meter
    true,                               // MIDI
    ChannelRule::OutputSwitch,          // output channels
    34,                                 // Output switch word
    true,                               // tail
    101,                                // name-plate bitmap
    InterfaceLayout::A,                 // interface layout
    nullptr,                            // page-2 title
    L"Software\\pernitode\\ZephLine",   // help registry key
};
// clang-format on
