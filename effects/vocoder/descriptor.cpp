#include "descriptor.h"

namespace {
constexpr GUID kFilterClsid = {0x3E8321C0, 0x3305, 0x11D2, {0x8D, 0x01, 0x4B, 0x57, 0x41, 0x5A, 0x00, 0x00}};
}

// clang-format off
const PluginDescriptor kAmbrotVocoder = {
    L"AmbrotVocoder",                   // name
    kFilterClsid,                       // filter class id
    ClassIdOffset(kFilterClsid, 1),     // page 1
    ClassIdOffset(kFilterClsid, 2),     // page 2
    ClassIdOffset(kFilterClsid, 3),     // IEffectParams
    "AVoc",                             // program-file id
    18,                                 // program words
    18,                                 // fxp parameter count
    1,                                  // factory programs
    2,                                  // pages
    4,                                  // editor-window table entries
    "AmbrLine.HLP",                     // help file
    100,                                // help context base
    MeterKind::ShowMeter,               // meter
    false,                              // MIDI
    ChannelRule::EqualToInput,          // output channels
    -1,                                 // Output switch word
    false,                              // tail
    101,                                // name-plate bitmap
    InterfaceLayout::C,                 // interface layout
    L"Filter",                          // page-2 title
    L"Software\\pernitode\\AmbrotLine", // help registry key
    true,                               // ShowMeter default
};
// clang-format on
