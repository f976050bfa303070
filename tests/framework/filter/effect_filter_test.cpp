// EffectFilter with a test effect: the channel rules, buffer negotiation, sample conversion and
// the filter's interfaces. Streaming between test filters on our base layer, in Wine's filter
// graph: effect_streaming_test.cpp (the Receive loop, the tail drain and its failures, flushing)
// and effect_switching_test.cpp (the Output switch during streaming, new input types, the equal
// rule, denormals and allocation-free streaming).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "alloc_hook.h"
#include "channel_rule.h"
#include "effect_filter.h"
#include "effect_streaming.h"
#include "sample_convert.h"
#include "test_effect.h"
#include "test_filters.h"

using namespace effecttest;

// Each case checks the proposed count and whether one or two output channels are allowed. From the
// table: OutputSwitch allows stereo for stereo input or an on switch, and allows mono only for
// mono input with the switch off. EqualToInput follows the input and ignores the switch. AlwaysTwo
// allows only two, even for mono input.
TEST(ChannelRules, AllowedAndProposedPerRule) {
    struct Case {
        const char* name;
        ChannelRule rule;
        int in;
        bool switchOn;
        int proposed;
        bool allowsMono, allowsStereo;
    } cases[] = {
        {"switch: mono, off", ChannelRule::OutputSwitch, 1, false, 1, true, false},
        {"switch: mono, on", ChannelRule::OutputSwitch, 1, true, 2, false, true},
        {"switch: stereo, off", ChannelRule::OutputSwitch, 2, false, 2, false, true},
        {"switch: stereo, on", ChannelRule::OutputSwitch, 2, true, 2, false, true},
        {"equal: mono", ChannelRule::EqualToInput, 1, true, 1, true, false},
        {"equal: stereo", ChannelRule::EqualToInput, 2, false, 2, false, true},
        {"two: mono", ChannelRule::AlwaysTwo, 1, false, 2, false, true},
        {"two: stereo", ChannelRule::AlwaysTwo, 2, false, 2, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProposedOutputChannels(c.rule, c.in, c.switchOn), c.proposed) << "case " << c.name;
        EXPECT_EQ(OutputChannelsAllowed(c.rule, c.in, 1, c.switchOn), c.allowsMono) << "case " << c.name;
        EXPECT_EQ(OutputChannelsAllowed(c.rule, c.in, 2, c.switchOn), c.allowsStereo) << "case " << c.name;
        // No rule allows three output channels, whatever the input and the switch.
        EXPECT_FALSE(OutputChannelsAllowed(c.rule, c.in, 3, c.switchOn)) << "case " << c.name;
    }
}

// The request copies the upstream properties within bounds. Widening doubles cbBuffer (4096
// becomes 8192), a count of 0 becomes 1 and 1000 is cut to kMaxOutputBufferCount, alignment 0
// becomes 1, and a negative prefix becomes 0. A size of 0 or below is refused, as is one over
// kMaxOutputBufferBytes after doubling, while the cap itself passes.
TEST(BufferNegotiation, RequestBuiltInSizeTWithBounds) {
    struct Case {
        const char* name;
        ALLOCATOR_PROPERTIES from;
        bool widen;
        bool ok;
        ALLOCATOR_PROPERTIES expected;
    } cases[] = {
        {"copied", {4, 4096, 8, 16}, false, true, {4, 4096, 8, 16}},
        {"doubled for mono to stereo", {2, 4096, 1, 0}, true, true, {2, 8192, 1, 0}},
        {"alignment 0 becomes 1, count bounded",
         {1000, 1024, 0, -5},
         false,
         true,
         {kMaxOutputBufferCount, 1024, 1, 0}},
        {"count 0 becomes 1", {0, 1024, 1, 0}, false, true, {1, 1024, 1, 0}},
        {"size 0 refused", {2, 0, 1, 0}, false, false, {}},
        {"negative size refused", {2, -4, 1, 0}, false, false, {}},
        {"doubling past the cap refused", {2, 0x7fffffff, 1, 0}, true, false, {}},
        {"cap itself accepted",
         {2, long(kMaxOutputBufferBytes), 1, 0},
         false,
         true,
         {2, long(kMaxOutputBufferBytes), 1, 0}},
    };
    for (const Case& c : cases) {
        ALLOCATOR_PROPERTIES got{};
        ASSERT_EQ(BuildOutputRequest(c.from, c.widen, &got), c.ok) << "case " << c.name;
        // A refused request leaves nothing to compare, so the empty expected value of those cases
        // is never read.
        if (!c.ok) continue;
        EXPECT_EQ(got.cBuffers, c.expected.cBuffers) << "case " << c.name;
        EXPECT_EQ(got.cbBuffer, c.expected.cbBuffer) << "case " << c.name;
        EXPECT_EQ(got.cbAlign, c.expected.cbAlign) << "case " << c.name;
        EXPECT_EQ(got.cbPrefix, c.expected.cbPrefix) << "case " << c.name;
    }
}

// The expected values fit a scale of 32768, a clamp to the int16 range and truncation toward zero.
// So 0.5 gives 16384, 0.99999 gives 32767.67 and so 32767, -0.99999 gives -32767 rather than
// -32768, and -2.9/32768 gives -2. 1.5 or +inf clamps to 32767, and NaN gives 0.
TEST(SampleConversion, ClampsInFloatThenTruncates) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float in;
        int16_t out;
    } cases[] = {
        {1.0f, 32767},      {1.5f, 32767},  {-1.0f, -32768},   {-1.5f, -32768},     {nan, 0},
        {inf, 32767},       {-inf, -32768}, {0.99999f, 32767}, {-0.99999f, -32767}, {0.7f / 32768, 0},
        {-0.7f / 32768, 0}, {1e30f, 32767}, {0.5f, 16384},     {-2.9f / 32768, -2}};
    for (const Case& c : cases) {
        // Starting at 1 makes a case that writes nothing fail, including the cases that expect 0.
        int16_t got = 1;
        FloatToInt16(&c.in, &got, 1);
        EXPECT_EQ(got, c.out) << "case " << c.in;
    }
    const int16_t ints[] = {-32768, -1, 0, 1, 32767};
    float f[5];
    // Int16ToFloat divides by 32768, so -32768 maps to exactly -1.0 and 32767 stays just under
    // 1.0; converting back returns every value unchanged.
    Int16ToFloat(ints, f, 5);
    EXPECT_EQ(f[0], -1.0f);
    EXPECT_EQ(f[4], 32767.0f / 32768.0f);
    int16_t back[5];
    FloatToInt16(f, back, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(back[i], ints[i]) << "case round trip " << ints[i];
}

TEST(EffectFilterInterfaces, PagesProgramListPersistAndParams) {
    EffectFilter* filter = NewEffectFilter();
    ASSERT_NE(filter, nullptr);
    ISpecifyPropertyPages* pages = nullptr;
    ASSERT_EQ(filter->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&pages)), S_OK);
    CAUUID ids{};
    EXPECT_EQ(pages->GetPages(nullptr), E_POINTER);
    ASSERT_EQ(pages->GetPages(&ids), S_OK);
    ASSERT_EQ(ids.cElems, 2u);
    EXPECT_EQ(ids.pElems[0], g_testPlugin.pageClsid);
    EXPECT_EQ(ids.pElems[1], g_testPlugin.page2Clsid);
    CoTaskMemFree(ids.pElems);
    pages->Release();

    IProgramList* list = nullptr;
    ASSERT_EQ(filter->QueryInterface(IID_IProgramList, reinterpret_cast<void**>(&list)), S_OK);
    int count = 0;
    EXPECT_EQ(list->GetProgramCount(&count), S_OK);
    EXPECT_EQ(count, 2);
    WCHAR name[64];
    // Two programs exist, so only indices 0 and 1 are valid; 2 and -1 are refused.
    EXPECT_EQ(list->GetProgramName(2, name, 64), E_INVALIDARG);
    EXPECT_EQ(list->GetProgramName(-1, name, 64), E_INVALIDARG);
    ASSERT_EQ(list->GetProgramName(1, name, 64), S_OK);
    WCHAR expected[64];
    MultiByteToWideChar(CP_ACP, 0, "Wide \xE4", -1, expected, 64);
    EXPECT_STREQ(name, expected);
    // A buffer of 3 characters holds two characters of the name and the terminator.
    ASSERT_EQ(list->GetProgramName(1, name, 3), S_OK);
    EXPECT_STREQ(name, L"Wi") << "case truncated and terminated";
    // A host's choice refreshes the open editors as every other load does; a refused one posts nothing.
    HWND editor = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(editor, nullptr);
    // The window is message-only (HWND_MESSAGE), so it takes posted commands without being shown;
    // each load is expected to post WM_COMMAND with this id in the low word.
    filter->Params().RegisterEditorWindow(editor, 0x7001);
    // Drains every WM_COMMAND queued for the editor, so each check sees only what the preceding
    // call posted.
    auto editorCommands = [editor] {
        std::vector<WPARAM> commands;
        MSG msg;
        while (PeekMessageW(&msg, editor, WM_COMMAND, WM_COMMAND, PM_REMOVE))
            commands.push_back(msg.wParam);
        return commands;
    };
    EXPECT_EQ(list->LoadFactoryProgram(5), E_INVALIDARG);
    EXPECT_TRUE(editorCommands().empty()) << "case refused program";
    EXPECT_EQ(list->LoadFactoryProgram(1), S_OK);
    EXPECT_NE(filter->Params().ProgramByte(kTestSwitchWord), 0);
    EXPECT_EQ(editorCommands(), std::vector<WPARAM>{MAKEWPARAM(0x7001, 0)}) << "case factory program 1";
    filter->Params().RegisterEditorWindow(editor, 0);
    DestroyWindow(editor);
    list->Release();

    IPersistStream* persist = nullptr;
    ASSERT_EQ(filter->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist)), S_OK);
    CLSID clsid;
    EXPECT_EQ(persist->GetClassID(nullptr), E_POINTER);
    EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, g_testPlugin.filterClsid);
    persist->Release();

    IUnknown* params = nullptr;
    // The plug-in's parameter interface is reached from the filter, and QueryInterface on it leads
    // back to the filter's IBaseFilter.
    ASSERT_EQ(filter->QueryInterface(g_testPlugin.paramsIid, reinterpret_cast<void**>(&params)), S_OK);
    IBaseFilter* back = nullptr;
    EXPECT_EQ(params->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&back)), S_OK)
        << "case the parameter interface delegates to the filter";
    if (back) back->Release();
    params->Release();
    // A final count of 0 shows that each interface obtained above was released and nothing else
    // holds a reference.
    EXPECT_EQ(filter->Release(), 0u);
}
