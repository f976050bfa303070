#include "descriptor.h"

namespace {
constexpr GUID kFilterClsid = {0x212B9C40, 0xE5E6, 0x11D1, {0x8D, 0x01, 0x4B, 0x57, 0x41, 0x5A, 0x00, 0x00}};
}

// clang-format off
const PluginDescriptor kZephReverb = {
    L"ZephReverb",                      // name
    kFilterClsid,                       // filter class id
    ClassIdOffset(kFilterClsid, 1),     // page 1
    GUID{},                             // page 2
    ClassIdOffset(kFilterClsid, 3),     // IEffectParams
    "ZRev",                             // program-file id
    8,                                  // program words
    8,                                  // fxp parameter count
    7,                                  // factory programs
    1,                                  // pages
    2,                                  // editor-window table entries
    "ZephLine.HLP",                     // help file
    1200,                               // help context base
    MeterKind::ShowMeter,               // meter
    true,                               // MIDI
    ChannelRule::OutputSwitch,          // output channels
    7,                                  // Output switch word
    true,                               // tail
    103,                                // name-plate bitmap
    InterfaceLayout::A,                 // interface layout
    nullptr,                            // page-2 title
    L"Software\\pernitode\\ZephLine",   // help registry key
};
// clang-format on
