// Every plug-in's constants against the pack's table, written out here on its own: a plug-in built
// without a row here, or a row of a plug-in not built, fails.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <cguid.h>
#include <cstring>
#include <cwchar>
#include <string>

#include "plugin_descriptor.h"

// Each ZEPH_PLUGIN(Name) line in built_plugins.inc becomes an extern declaration of kName here.
// The second include turns the same list into the kBuilt pointer array, so that single list
// decides which plug-ins the tests see.
#define ZEPH_PLUGIN(Name) extern const PluginDescriptor k##Name;
#include "built_plugins.inc"
#undef ZEPH_PLUGIN

namespace {

#define ZEPH_PLUGIN(Name) &k##Name,
const PluginDescriptor* const kBuilt[] = {
#include "built_plugins.inc"
};
#undef ZEPH_PLUGIN

// One row per plug-in, compared field by field with its descriptor. iidData1 holds only Data1 of
// the parameter interface IID, and the other parts come from the filter class ID. outputWord is −1
// in every row whose rule is not OutputSwitch, and page2Title is null in every one-page row.
struct Expected {
    const wchar_t* name;
    const wchar_t* filterClsid;
    unsigned long iidData1;
    const char* programId;
    int words, fxpParams, presets, pages, slots;
    const char* helpFile;
    int helpBase;
    bool ownMeter, midi;
    ChannelRule rule;
    int outputWord;
    bool tail;
    int namePlate;
    InterfaceLayout layout;
    const wchar_t* page2Title;
    const wchar_t* helpKey;
    bool showMeterDefault;
};

using CR = ChannelRule;
using IL = InterfaceLayout;
// Registry keys shared by rows and compared with each descriptor's helpKey.
const wchar_t* const kZ = L"Software\\pernitode\\ZephLine";
const wchar_t* const kA = L"Software\\pernitode\\AmbrotLine";
const wchar_t* const kP = L"Software\\pernitode\\PyrelLine";

// clang-format off
const Expected kTable[] = {
    // name              filter class id                            IID         id      words  fxp  presets  pages  slots  help file         base  own meter  MIDI   output rule       word  tail   plate  layout  page-2 title       help  show meter
    {L"ZephFilter",      L"{7EFC6AA0-E5E8-11D1-8D01-4B57415A0000}", 0x7EFC6AA4, "ZFil", 15,    15,  7,       2,     4,     "ZephLine.HLP",   800,  false,     true,  CR::OutputSwitch, 11,   false, 103,   IL::A,  L"Frequency Plot", kZ,   true},
    {L"ZephDelay",       L"{E4EF47A0-E5D0-11D1-8D01-4B57415A0000}", 0xE4EF47A3, "ZDly", 17,    18,  4,       2,     4,     "ZephLine.HLP",   400,  false,     true,  CR::OutputSwitch, 14,   true,  101,   IL::A,  L"RavarErodi",     kZ,   true},
    {L"ZephMultiTap",    L"{037A1D00-292C-11D2-8D01-4B57415A0000}", 0x037A1D03, "ZMTp", 37,    37,  5,       1,     2,     "ZephLine.HLP",   500,  false,     true,  CR::OutputSwitch, 34,   true,  101,   IL::A,  nullptr,           kZ,   true},
    {L"ZephParamEQ",     L"{79F18D40-E5E5-11D1-8D01-4B57415A0000}", 0x79F18D43, "ZPEQ", 12,    15,  5,       2,     4,     "ZephLine.HLP",   600,  false,     true,  CR::EqualToInput, -1,   false, 103,   IL::A,  L"Frequency Plot", kZ,   true},
    {L"ZephCompressor",  L"{03B3E600-20FA-11D2-8D01-4B57415A0000}", 0x03B3E603, "ZCmp", 7,     7,   7,       2,     4,     "ZephLine.HLP",   1000, true,      true,  CR::EqualToInput, -1,   false, 103,   IL::B,  L"Dynamics Plot",  kZ,   true},
    {L"ZephPhaser",      L"{3505F7A0-2313-11D2-8D01-4B57415A0000}", 0x3505F7A3, "ZPhs", 11,    11,  6,       1,     2,     "ZephLine.HLP",   100,  false,     true,  CR::OutputSwitch, 9,    false, 103,   IL::A,  nullptr,           kZ,   true},
    {L"ZephReverb",      L"{212B9C40-E5E6-11D1-8D01-4B57415A0000}", 0x212B9C43, "ZRev", 8,     8,   7,       1,     2,     "ZephLine.HLP",   1200, false,     true,  CR::OutputSwitch, 7,    true,  103,   IL::A,  nullptr,           kZ,   true},
    {L"AmbrotVocoder",   L"{3E8321C0-3305-11D2-8D01-4B57415A0000}", 0x3E8321C3, "AVoc", 18,    18,  1,       2,     4,     "AmbrLine.HLP",   100,  false,     false, CR::EqualToInput, -1,   false, 101,   IL::C,  L"Filter",         kA,   true},
    {L"AmbrotFlanger",   L"{0E255A00-9C3E-11D2-8D01-4B57415A0000}", 0x0E255A03, "AFlg", 10,    11,  1,       1,     2,     "AmbrotLine.HLP", 200,  false,     false, CR::OutputSwitch, 8,    true,  103,   IL::C,  nullptr,           kA,  false},
    {L"ZephChorus",      L"{99B98040-E515-11D1-8D01-4B57415A0000}", 0x99B98042, "ZChr", 8,     8,   5,       1,     2,     "ZephLine.HLP",   300,  false,     true,  CR::OutputSwitch, 7,    true,  103,   IL::A,  nullptr,           kZ,   true},
    {L"ZephFlanger",     L"{DD399E20-E5E4-11D1-8D01-4B57415A0000}", 0xDD399E22, "ZFlg", 8,     9,   4,       1,     2,     "ZephLine.HLP",   200,  false,     true,  CR::OutputSwitch, 6,    true,  103,   IL::A,  nullptr,           kZ,   true},
    {L"ZephGate",        L"{16CB1200-1F69-11D2-8D01-4B57415A0000}", 0x16CB1203, "ZGte", 8,     8,   3,       1,     2,     "ZephLine.HLP",   900,  true,      true,  CR::EqualToInput, -1,   false, 103,   IL::B,  nullptr,           kZ,   true},
    {L"ZephStereo",      L"{A1A927E0-FD9F-11D1-8D01-4B57415A0000}", 0xA1A927E3, "ZStr", 5,     5,   6,       1,     2,     "ZephLine.HLP",   1300, false,     true,  CR::AlwaysTwo,    -1,   true,  103,   IL::A,  nullptr,           kZ,   true},
    {L"PyrelDistortion", L"{32011A80-C8B3-11D2-8D01-4B57415A0000}", 0x32011A83, "PDst", 7,     7,   7,       1,     2,     "PyrelLine.HLP",  100,  true,      true,  CR::EqualToInput, -1,   false, 103,   IL::B,  nullptr,           kP,   true},
};
// clang-format on

GUID parseGuid(const wchar_t* text) {
    GUID g{};
    // CLSIDFromString expects the braced form. On failure the message shows exactly the first 38
    // characters, the length of a braced GUID, so the text must be at least that long.
    EXPECT_EQ(CLSIDFromString(const_cast<LPOLESTR>(text), &g), NOERROR)
        << "case " << std::string(text, text + 38);
    return g;
}

// Page class IDs and interface IDs differ from the filter class ID only in Data1, so they are
// built from a copy with that field replaced.
GUID withData1(GUID g, unsigned long data1) {
    g.Data1 = data1;
    return g;
}

// Truncates each wide character to a char, and a null pointer gives an empty string; only failure
// messages use it.
std::string narrow(const wchar_t* w) {
    std::string s;
    for (; w && *w; ++w)
        s += static_cast<char>(*w);
    return s;
}

// Linear search by name, returning nullptr when no row matches; with duplicate names the first row
// would win.
const Expected* rowOf(const PluginDescriptor& d) {
    for (const Expected& e : kTable)
        if (std::wcscmp(e.name, d.name) == 0) return &e;
    return nullptr;
}

} // namespace

// Checks both directions: every built plug-in has a row, and every row names a built plug-in.
TEST(Descriptors, EveryBuiltPlugInHasOneRowAndEveryRowIsBuilt) {
    for (const PluginDescriptor* d : kBuilt)
        EXPECT_NE(rowOf(*d), nullptr)
            << "case " << narrow(d->name) << ": built, but no row in this test's table";
    for (const Expected& e : kTable) {
        bool built = false;
        for (const PluginDescriptor* d : kBuilt)
            built = built || std::wcscmp(e.name, d->name) == 0;
        EXPECT_TRUE(built) << "case " << narrow(e.name) << ": a row of a plug-in the pack does not build";
    }
}

TEST(Descriptors, EveryPlugInCarriesTheTableValues) {
    for (const PluginDescriptor* built : kBuilt) {
        const PluginDescriptor& d = *built;
        const Expected* row = rowOf(d);
        // Plug-ins without a row are skipped here, because the previous test already reports them.
        if (!row) continue;
        const Expected& e = *row;
        const std::string name = narrow(e.name);
        const GUID base = parseGuid(e.filterClsid);
        EXPECT_STREQ(d.name, e.name) << "case " << name;
        EXPECT_STREQ(d.registryName(), e.name) << "case " << name;
        EXPECT_TRUE(IsEqualGUID(d.filterClsid, base)) << "case " << name;
        // For the vocoder, filter Data1 0x3E8321C0 gives page 0x3E8321C1, page 2 0x3E8321C2, and
        // parameter IID 0x3E8321C3 from its row. One-page plug-ins must have GUID_NULL as the
        // second page.
        EXPECT_TRUE(IsEqualGUID(d.pageClsid, withData1(base, base.Data1 + 1))) << "case " << name;
        if (e.pages == 2)
            EXPECT_TRUE(IsEqualGUID(d.page2Clsid, withData1(base, base.Data1 + 2))) << "case " << name;
        else
            EXPECT_TRUE(IsEqualGUID(d.page2Clsid, GUID_NULL)) << "case " << name;
        EXPECT_TRUE(IsEqualGUID(d.paramsIid, withData1(base, e.iidData1))) << "case " << name;
        EXPECT_STREQ(d.programId, e.programId) << "case " << name;
        EXPECT_EQ(d.programWords, e.words) << "case " << name;
        EXPECT_EQ(d.fxpParamCount, e.fxpParams) << "case " << name;
        EXPECT_EQ(d.factoryPresetCount, e.presets) << "case " << name;
        EXPECT_EQ(d.pageCount, e.pages) << "case " << name;
        EXPECT_EQ(d.notifySlots, e.slots) << "case " << name;
        // Besides matching the row, the slot count is tied to the page count: 4 for two pages, 2
        // otherwise.
        EXPECT_EQ(d.notifySlots, e.pages == 2 ? 4 : 2) << "case " << name;
        EXPECT_STREQ(d.helpFile, e.helpFile) << "case " << name;
        EXPECT_EQ(d.helpBase, e.helpBase) << "case " << name;
        EXPECT_STREQ(d.helpKey, e.helpKey) << "case " << name;
        EXPECT_EQ(d.showMeterDefault, e.showMeterDefault) << "case " << name;
        EXPECT_EQ(d.meter, e.ownMeter ? MeterKind::Own : MeterKind::ShowMeter) << "case " << name;
        EXPECT_EQ(d.midi, e.midi) << "case " << name;
        EXPECT_EQ(d.channelRule, e.rule) << "case " << name;
        EXPECT_EQ(d.outputSwitchWord, e.outputWord) << "case " << name;
        EXPECT_EQ(d.tail, e.tail) << "case " << name;
        EXPECT_EQ(d.namePlateBitmapId, e.namePlate) << "case " << name;
        EXPECT_EQ(d.layout, e.layout) << "case " << name;
        if (e.page2Title)
            EXPECT_STREQ(d.page2Title, e.page2Title) << "case " << name;
        else
            EXPECT_EQ(d.page2Title, nullptr) << "case " << name;

        // Derived sizes.
        const uint32_t p = 4u * static_cast<uint32_t>(e.words);
        EXPECT_EQ(d.programBytes(), p) << "case " << name;
        EXPECT_EQ(d.factoryPresetBytes(), 64u + p) << "case " << name;
        EXPECT_EQ(d.persistedStateBytes(), 24u + p) << "case " << name;
        EXPECT_EQ(d.fxpChunkBytes(), p + 28u) << "case " << name;
    }
}

TEST(Descriptors, InterfaceIdExceptions) {
    struct Case {
        const PluginDescriptor* d;
        unsigned long offset;
    } cases[] = {{&kZephFilter, 4}, {&kZephChorus, 2}, {&kZephFlanger, 2}};
    for (const Case& c : cases) {
        const std::string name = narrow(c.d->name);
        EXPECT_EQ(c.d->paramsIid.Data1 - c.d->filterClsid.Data1, c.offset) << "case " << name;
        EXPECT_FALSE(IsEqualGUID(c.d->paramsIid, ClassIdOffset(c.d->filterClsid, 3))) << "case " << name;
    }
    for (const PluginDescriptor* built : kBuilt) {
        const PluginDescriptor& d = *built;
        if (&d == &kZephFilter || &d == &kZephChorus || &d == &kZephFlanger) continue;
        EXPECT_TRUE(IsEqualGUID(d.paramsIid, ClassIdOffset(d.filterClsid, 3))) << "case " << narrow(d.name);
    }
    // The delay's persisted state and chunk, stated for it alone.
    EXPECT_EQ(kZephDelay.persistedStateBytes(), 92u);
    EXPECT_EQ(kZephDelay.factoryPresetBytes(), 132u);
}

TEST(Descriptors, ClassIdsAreDistinctAcrossThePack) {
    // Every ordered pair is compared, so each pair is checked twice; a clash is reported under
    // both plug-ins' names.
    for (const PluginDescriptor* a : kBuilt)
        for (const PluginDescriptor* b : kBuilt) {
            if (a == b) continue;
            EXPECT_FALSE(IsEqualGUID(a->filterClsid, b->filterClsid)) << "case " << narrow(a->name);
            EXPECT_FALSE(IsEqualGUID(a->paramsIid, b->paramsIid)) << "case " << narrow(a->name);
            EXPECT_NE(std::strcmp(a->programId, b->programId), 0) << "case " << narrow(a->name);
        }
}
