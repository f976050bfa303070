#include "descriptor.h"

namespace {
constexpr GUID kFilterClsid = {0x0E255A00, 0x9C3E, 0x11D2, {0x8D, 0x01, 0x4B, 0x57, 0x41, 0x5A, 0x00, 0x00}};
}

// clang-format off
const PluginDescriptor kAmbrotFlanger = {
    L"AmbrotFlanger",                   // name
    kFilterClsid,                       // filter class id
    ClassIdOffset(kFilterClsid, 1),     // page 1
    GUID{},                             // page 2
    ClassIdOffset(kFilterClsid, 3),     // IEffectParams
    "AFlg",                             // program-file id
    10,                                 // program words
    11,                                 // fxp parameter count
    1,                                  // factory programs
    1,                                  // pages
    2,                                  // editor-window table entries
    "AmbrotLine.HLP",                   // help file
    200,                                // help context base
    MeterKind::ShowMeter,               // meter
    false,                              // MIDI
    ChannelRule::OutputSwitch,          // output channels
    8,                                  // Output switch word
    true,                               // tail
    103,                                // name-plate bitmap
    InterfaceLayout::C,                 // interface layout
    nullptr,                            // page-2 title
    L"Software\\pernitode\\AmbrotLine", // help registry key
    false,                              // ShowMeter default
};
// clang-format on
