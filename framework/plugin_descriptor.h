// The constants one plug-in is compiled with: its manifest. Each effect folder defines exactly one
// `PluginDescriptor` as plain data (effects/<name>/descriptor.cpp, e.g. `kZephDelay`), and the
// framework is driven by it alone. What a plug-in module provides besides: plugin_entry.h.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include "guid.h"
#endif
#include <cstdint>

enum class MeterKind : uint8_t {
    ShowMeter, // the framework meter row, switched by the "ShowMeter" registry value
    Own,       // the effect draws its own meters (interface layout B)
};

enum class ChannelRule : uint8_t {
    OutputSwitch, // mono input widened to stereo by the program's Output switch word
    EqualToInput, // output channels follow the input
    AlwaysTwo,    // output is always stereo
};

enum class InterfaceLayout : uint8_t { A, B, C };

struct PluginDescriptor {
    const wchar_t* name;    // L"ZephDelay": filter name, registry name, page-title base
    GUID filterClsid;       // CLSID_EffectFilter (base of the class-id scheme)
    GUID pageClsid;         // CLSID_EffectPage  = base + 1
    GUID page2Clsid;        // CLSID_EffectPage2 = base + 2 (GUID_NULL for one-page plug-ins)
    GUID paramsIid;         // IID_IEffectParams
    char programId[5];      // four-character id of effect-program files, e.g. "ZDly"
    int programWords;       // length of EffectProgram in 32-bit words
    int fxpParamCount;      // parameter count written into effect-program files
    int factoryPresetCount; // entries of the factory-program table
    int pageCount;          // 1 or 2
    int notifySlots;        // NotifyTarget entries: 4 with two pages, 2 otherwise
    const char* helpFile;   // "ZephLine.HLP"
    int helpBase;           // help context base
    MeterKind meter;
    bool midi;
    ChannelRule channelRule;
    int outputSwitchWord;  // program word whose low byte is the Output switch (OutputSwitch rule), else -1
    bool tail;             // keeps delivering its tail after the end of the stream
    int namePlateBitmapId; // 101 or 103
    InterfaceLayout layout;
    const wchar_t* page2Title; // string table entry 2 (nullptr for one-page plug-ins)
    const wchar_t* helpKey; // HKEY_LOCAL_MACHINE key holding "HelpDir", e.g. L"Software\\pernitode\\ZephLine"
    // "ShowMeter" when the registry has none (MeterKind::ShowMeter plug-ins): the meter row is
    // shown unless the plug-in opens without it. A descriptor may leave this column out.
    bool showMeterDefault = true;

    // Registry name (HKEY_CURRENT_USER "Software\pernitode\" + name) and page-1 title.
    const wchar_t* registryName() const { return name; }

    uint32_t programBytes() const { return 4u * static_cast<uint32_t>(programWords); }
    uint32_t factoryPresetBytes() const { return 64u + programBytes(); }
    uint32_t persistedStateBytes() const { return 24u + programBytes(); }
    uint32_t fxpChunkBytes() const { return programBytes() + 28u; }
};

// Class-id scheme: the ids of one plug-in differ from its filter's class id only in Data1.
constexpr GUID ClassIdOffset(const GUID& base, unsigned long delta) {
    return GUID{base.Data1 + delta,
                base.Data2,
                base.Data3,
                {base.Data4[0], base.Data4[1], base.Data4[2], base.Data4[3], base.Data4[4], base.Data4[5],
                 base.Data4[6], base.Data4[7]}};
}
