#include "descriptor.h"

namespace {
constexpr GUID kFilterClsid = {0xDD399E20, 0xE5E4, 0x11D1, {0x8D, 0x01, 0x4B, 0x57, 0x41, 0x5A, 0x00, 0x00}};
}

// clang-format off
const PluginDescriptor kZephFlanger = {
    L"ZephFlanger",                     // name
    kFilterClsid,                       // filter class id
    ClassIdOffset(kFilterClsid, 1),     // page 1
    GUID{},                             // page 2
    ClassIdOffset(kFilterClsid, 2),     // IEffectParams
    "ZFlg",                             // program-file id
    8,                                  // program words
    9,                                  // fxp parameter count
    4,                                  // factory programs
    1,                                  // pages
    2,                                  // editor-window table entries
    "ZephLine.HLP",                     // help file
    200,                                // help context base
    MeterKind::ShowMeter,               // meter
    true,                               // MIDI
    ChannelRule::OutputSwitch,          // output channels
    6,                                  // Output switch word
    true,                               // tail
    103,                                // name-plate bitmap
    InterfaceLayout::A,                 // interface layout
    nullptr,                            // page-2 title
    L"Software\\pernitode\\ZephLine",   // help registry key
};
// clang-format on
