// The constants one plug-in is compiled with: its manifest. Each effect folder defines exactly one
// `PluginDescriptor`, constant data made by PluginDescriptorOf (effects/<name>/descriptor.cpp,
// e.g. `kZephDelay`), and the framework is driven by it alone. What a plug-in module provides
// besides: plugin_entry.h.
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

// Class-id scheme: the ids of one plug-in differ from its filter's class id only in Data1.
constexpr GUID ClassIdOffset(const GUID& base, unsigned long delta) {
    return GUID{base.Data1 + delta,
                base.Data2,
                base.Data3,
                {base.Data4[0], base.Data4[1], base.Data4[2], base.Data4[3], base.Data4[4], base.Data4[5],
                 base.Data4[6], base.Data4[7]}};
}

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
    // shown unless the plug-in opens without it (withShowMeterDefault).
    bool showMeterDefault = true;

    // A copy with what differs from PluginDescriptorOf's values (below), one with... call each.
    constexpr PluginDescriptor withPage2(const wchar_t* title) const {
        // A second page: its class id + 2, and four editor-window entries.
        PluginDescriptor d = with(&PluginDescriptor::page2Title, title);
        d.page2Clsid = ClassIdOffset(filterClsid, 2);
        d.pageCount = 2;
        d.notifySlots = 4;
        return d;
    }
    constexpr PluginDescriptor withParamsIidOffset(unsigned long delta) const {
        return with(&PluginDescriptor::paramsIid, ClassIdOffset(filterClsid, delta));
    }
    constexpr PluginDescriptor withFxpParamCount(int count) const {
        return with(&PluginDescriptor::fxpParamCount, count);
    }
    // The effect draws its own meters, which gives it interface layout B.
    constexpr PluginDescriptor withOwnMeter() const {
        return with(&PluginDescriptor::meter, MeterKind::Own)
            .with(&PluginDescriptor::layout, InterfaceLayout::B);
    }
    constexpr PluginDescriptor withOutputSwitch(int word) const {
        return with(&PluginDescriptor::channelRule, ChannelRule::OutputSwitch)
            .with(&PluginDescriptor::outputSwitchWord, word);
    }
    constexpr PluginDescriptor withAlwaysTwoOutputs() const {
        return with(&PluginDescriptor::channelRule, ChannelRule::AlwaysTwo);
    }
    constexpr PluginDescriptor withTail() const { return with(&PluginDescriptor::tail, true); }
    constexpr PluginDescriptor withNamePlate(int bitmapId) const {
        return with(&PluginDescriptor::namePlateBitmapId, bitmapId);
    }
    constexpr PluginDescriptor withHelpFile(const char* file) const {
        return with(&PluginDescriptor::helpFile, file);
    }
    constexpr PluginDescriptor withShowMeterDefault(bool shown) const {
        return with(&PluginDescriptor::showMeterDefault, shown);
    }
    // A copy with `field` set to `value`.
    template <typename T> constexpr PluginDescriptor with(T PluginDescriptor::*field, T value) const {
        PluginDescriptor d = *this;
        d.*field = value;
        return d;
    }

    // Registry name (HKEY_CURRENT_USER "Software\pernitode\" + name) and page-1 title.
    const wchar_t* registryName() const { return name; }

    uint32_t programBytes() const { return 4u * static_cast<uint32_t>(programWords); }
    uint32_t factoryPresetBytes() const { return 64u + programBytes(); }
    uint32_t persistedStateBytes() const { return 24u + programBytes(); }
    uint32_t fxpChunkBytes() const { return programBytes() + 28u; }
};

// What the plug-ins of one line share: their help file, the HKEY_LOCAL_MACHINE key holding its
// folder ("HelpDir"), and, for the second series, no MIDI and interface layout C.
struct PluginLine {
    const char* helpFile;
    const wchar_t* helpKey;
    bool midi;
    InterfaceLayout layout;
};
inline constexpr PluginLine kZephLine = {"ZephLine.HLP", L"Software\\pernitode\\ZephLine", true,
                                         InterfaceLayout::A};
inline constexpr PluginLine kPyrelLine = {"PyrelLine.HLP", L"Software\\pernitode\\PyrelLine", true,
                                          InterfaceLayout::A};
inline constexpr PluginLine kAmbrotLine = {"AmbrotLine.HLP", L"Software\\pernitode\\AmbrotLine", false,
                                           InterfaceLayout::C};

// A plug-in of `line` with what every plug-in states for itself, and what most share: one page,
// IEffectParams at class id + 3, as many fxp parameters as program words, the framework meter
// row, output channels equal to the input's, no tail, name plate 103. An effect's descriptor.cpp
// writes what differs by PluginDescriptor's with... calls:
//   const PluginDescriptor kZephGate = PluginDescriptorOf(kZephLine, L"ZephGate", kClsid, "ZGte", 8, 3, 900)
//                                          .withOwnMeter();
constexpr PluginDescriptor PluginDescriptorOf(const PluginLine& line, const wchar_t* name,
                                              const GUID& filterClsid, const char (&programId)[5],
                                              int programWords, int factoryPresets, int helpBase) {
    PluginDescriptor d{name,
                       filterClsid,
                       ClassIdOffset(filterClsid, 1),
                       GUID{},
                       ClassIdOffset(filterClsid, 3),
                       {programId[0], programId[1], programId[2], programId[3], programId[4]},
                       programWords,
                       programWords,
                       factoryPresets,
                       1,
                       2,
                       line.helpFile,
                       helpBase,
                       MeterKind::ShowMeter,
                       line.midi,
                       ChannelRule::EqualToInput,
                       -1,
                       false,
                       103,
                       line.layout,
                       nullptr,
                       line.helpKey};
    return d;
}
