/*
 * Builds the two editor pages of the main test effect, which uses interface layout A with MIDI.
 * The constant layout and binding tables tie the Level, Trim, Output, Invert and Mode groups to
 * faders, a plate, buttons, a button row and an output switch. TestView turns IEffectParamsA's
 * program words into these values and keeps what the words cannot hold in static members: trim,
 * the MIDI sends it records and the meter timer count. The page classes make a fresh TestView for
 * each use through ViewBoundPage. CreateEffectPage picks the page by its number.
 */
#include "test_page.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "plugin_entry.h"

namespace {

const EditorFrame kFrame = {
    SKIN_AZURE, {0, 0, 300, 284}, DLGB_HELP | DLGB_FILE | DLGB_AB, DLGO_METER | DLGO_MIDI};

// The list ends with a {0, 0} entry.
const HelpPopup kPopups[] = {{kIdcLevel, 103}, {kIdcOutput, 104}, {kIdcLeft, 105}, {kIdcRight, 106}, {0, 0}};

const wchar_t* const kModeRows[3] = {L"one", L"two", L"three"};

using V = TestView;
const ChannelParam<V> kLevel = ZEPH_CHANNEL_PARAM(V, Level);
const SingleParam<V> kTrim = ZEPH_SINGLE_PARAM_NO_MIDI(V, Trim);
const SwitchParam<V> kOutput = ZEPH_SWITCH_PARAM(V, Output);
const ChannelSwitchParam<V> kInvert = ZEPH_CHANNEL_SWITCH_PARAM(V, Invert);
const ChoiceParam<V> kMode = ZEPH_CHOICE_PARAM_NO_MIDI(V, Mode);

// clang-format off
const DlgPanel kPanels1[] = {{{35, 4, 100, 257}, L"&Level"}, {{103, 4, 168, 257}, L"Mode"}};
const ControlLayout kRows1[] = {
    // id        class               caption     left, top, right, bottom
    {-1,         L"STATIC",          L"&Level:", 39, 28, 96, 253},
    {kIdcLevel,  ZEPHCTRL_FADER,     L"",        39, 28, 96, 253},
    {kIdcOutput, ZEPHCTRL_BUTTON,    L"&Output", 107, 28, 164, 68},
    {kIdcMode,   ZEPHCTRL_BUTTONROW, L"&Mode",   107, 72, 164, 160},
    {kIdcTrim,   ZEPHCTRL_PLATE,     L"",        107, 164, 164, 189},
};
const FaderSetup kFaders1[] = {{kIdcLevel, 0.5f, 0.1f, 0.02f, 0.1f, L"%s dB"}};
// Controls that exist only on page 2; page 2's kForeign2 lists page 1's in turn.
const int kForeign1[] = {kIdcLeft, kIdcRight, kIdcTrimFader};
const ControlOverlap kOverlaps1[] = {{-1, kIdcLevel}};

const DlgPanel kPanels2[] = {{{35, 4, 168, 257}, L"Level"}, {{171, 4, 236, 257}, L"Invert"}};
const ControlLayout kRows2[] = {
    {kIdcLeft,      ZEPHCTRL_FADER,  L"Left",     39, 28, 96, 253},
    {kIdcRight,     ZEPHCTRL_FADER,  L"Right",    107, 28, 164, 253},
    {kIdcInvertL,   ZEPHCTRL_BUTTON, L"Invert L", 175, 28, 232, 68},
    {kIdcInvertR,   ZEPHCTRL_BUTTON, L"Invert R", 175, 72, 232, 112},
    {kIdcTrimFader, ZEPHCTRL_FADER,  L"Trim",     175, 116, 232, 253},
};
// Left and Right share the same value settings and unit.
const FaderSetup kFaders2[] = {{kIdcLeft, 0.5f, 0.1f, 0.02f, 0.1f, L"%s dB"}, {kIdcRight, 0.5f, 0.1f, 0.02f, 0.1f, L"%s dB"}};
const int kForeign2[] = {kIdcLevel, kIdcTrim};

// Refreshed also by the other page's controls of the same group (lists end with 0).
const int kFollowsLevel1[] = {kIdcLeft, kIdcRight, 0};
const int kFollowsTrim1[] = {kIdcTrimFader, 0};
const int kFollowsLevel2[] = {kIdcLevel, 0};
const int kFollowsTrim2[] = {kIdcTrim, 0};

// The level fader drives two channels starting at 0; the trim plate steps by 0.5.
const PageBinding<V> kBindings1[] = {
    // id        control                      group    first channel, channels, flags, refreshed also by, plate step
    {kIdcLevel,  BoundControl::Fader,         kLevel,  0, 2, kFollowsOutput, kFollowsLevel1},
    {kIdcMode,   BoundControl::Row,           kMode},
    {kIdcTrim,   BoundControl::Plate,         kTrim,   0, 1, 0, kFollowsTrim1, 0.5f},
    {kIdcOutput, BoundControl::OutputSwitch,  kOutput},
};
// Invert R alone carries kEveryRefresh among its flags.
const PageBinding<V> kBindings2[] = {
    {kIdcLeft,      BoundControl::Fader,  kLevel,  0, 1, 0, kFollowsLevel2},
    {kIdcRight,     BoundControl::Fader,  kLevel,  1, 1, 0, kFollowsLevel2},
    {kIdcInvertL,   BoundControl::Button, kInvert, 0},
    {kIdcInvertR,   BoundControl::Button, kInvert, 1, 1, kEveryRefresh},
    {kIdcTrimFader, BoundControl::Fader,  kTrim,   0, 1, 0, kFollowsTrim2},
};
// clang-format on

const PageBindingTable<V> kTable1(kBindings1);
const PageBindingTable<V> kTable2(kBindings2);

} // namespace

// clang-format off
const EditorLayout kTestPage1Layout = {
    &kFrame, kPanels1, ZEPH_COUNT(kPanels1), kRows1, ZEPH_COUNT(kRows1), kFaders1, ZEPH_COUNT(kFaders1),
    kPopups, kForeign1, ZEPH_COUNT(kForeign1), kOverlaps1, ZEPH_COUNT(kOverlaps1),
};
const EditorLayout kTestPage2Layout = {
    &kFrame, kPanels2, ZEPH_COUNT(kPanels2), kRows2, ZEPH_COUNT(kRows2), kFaders2, ZEPH_COUNT(kFaders2),
    kPopups, kForeign2, ZEPH_COUNT(kForeign2), nullptr, 0,
};
// clang-format on

// ---- the view ------------------------------------------------------------------------------------

std::vector<std::string> TestView::sends;
// Static because the page makes a new view each time it is used, so a member would lose the value;
// the program words do not hold trim.
float TestView::trim = 0.0f;
// Counts OnMeterTimer calls over every page, for tests of the meter timer.
int TestView::meterTicks = 0;

HRESULT TestView::GetLevel(float* dest, int ch) {
    *dest = level(ch);
    return S_OK;
}
HRESULT TestView::SetLevel(float value, int ch) {
    setLevel(value, ch);
    return S_OK;
}
HRESULT TestView::SendMidiLevel(int ch) {
    sends.push_back("Level " + std::to_string(ch));
    return S_OK;
}
HRESULT TestView::FormatLevel(char* buffer, int ch) {
    float v = 0.0f;
    GetLevel(&v, ch);
    // Prints the raw 0..1 value with two decimals, e.g. 0.5 as "0.50"; there is no percent
    // scaling.
    std::snprintf(buffer, kControlTextChars, "%.2f", v);
    return S_OK;
}
HRESULT TestView::ParseLevel(const char* text, int ch) {
    return SetLevel(static_cast<float>(std::atof(text)), ch);
}
HRESULT TestView::GetTrim(float* dest) {
    *dest = trim;
    return S_OK;
}
HRESULT TestView::SetTrim(float value) {
    trim = value;
    return S_OK;
}
HRESULT TestView::FormatTrim(char* buffer) {
    std::snprintf(buffer, kControlTextChars, "%.1f", trim);
    return S_OK;
}
HRESULT TestView::ParseTrim(const char* text) {
    return SetTrim(static_cast<float>(std::atof(text)));
}
HRESULT TestView::GetOutput(BYTE* dest) {
    *dest = static_cast<BYTE>(word(kTestSwitchWord) & 0xFF);
    return S_OK;
}
HRESULT TestView::SetOutput(BYTE stereo) {
    setWord(kTestSwitchWord, stereo ? 1 : 0);
    return S_OK;
}
HRESULT TestView::SendMidiOutput() {
    sends.push_back("Output");
    return S_OK;
}
HRESULT TestView::GetInvert(BYTE* dest, int ch) {
    *dest = (word(0) >> (8 + (ch & 1))) & 1;
    return S_OK;
}
HRESULT TestView::SetInvert(BYTE on, int ch) {
    const uint32_t bit = 1u << (8 + (ch & 1));
    // Changes only this channel's bit, keeping the mode byte and the other channel's bit.
    setWord(0, on ? word(0) | bit : word(0) & ~bit);
    return S_OK;
}
HRESULT TestView::SendMidiInvert(int ch) {
    sends.push_back("Invert " + std::to_string(ch));
    return S_OK;
}
HRESULT TestView::GetMode(int* dest) {
    *dest = static_cast<int>(word(0) & 0xFF);
    return S_OK;
}
HRESULT TestView::SetMode(int mode) {
    // Keeps the bits above the low byte, so the invert bits survive: word 0x301 with SetMode(5)
    // becomes 0x302.
    setWord(0, (word(0) & ~0xFFu) | static_cast<uint32_t>(mode < 0 ? 0 : mode > 2 ? 2 : mode));
    return S_OK;
}

// ---- the pages -----------------------------------------------------------------------------------

namespace {

// A test page: the table's view is made over the connected interface at each use.
template <class Base> class TestPageOf : public ViewBoundPage<TestView, IEffectParamsA, Base> {
public:
    template <class... Args>
    TestPageOf(const PageBindingTable<TestView>& bindings, Args&&... args)
        : ViewBoundPage<TestView, IEffectParamsA, Base>(bindings, static_cast<Args&&>(args)...) {}
    int CreateControls() override {
        // The base creates the layout's windows first; the output switch and the row texts need
        // the handles that creates.
        Base::CreateControls();
        CreateOutputSwitch(*this, kIdcOutput);
        SetRowTexts(this->control(kIdcMode), kModeRows, 3);
        return 1;
    }
    int RefreshControls(int id) override {
        if (id == ID_EDITOR_REFRESH) {
            // The output switch may be absent, so it is enabled only when its window exists.
            if (this->control(kIdcOutput)) EnableOutputSwitch(*this, kIdcOutput);
            id = 0;
        }
        return BoundPage<TestView, Base>::RefreshControls(id);
    }
    int OnMeterTimer() override {
        // Counts the tick and then runs the base's meter update.
        ++TestView::meterTicks;
        return Base::OnMeterTimer();
    }
};

class TestPage1 : public TestPageOf<EffectPage> {
public:
    explicit TestPage1(IUnknown* outer) : TestPageOf(kTable1, g_testPlugin, kTestPage1Layout, outer, 0) {}
};

class TestPage2 : public TestPageOf<EffectPage2> {
public:
    explicit TestPage2(IUnknown* outer) : TestPageOf(kTable2, g_testPlugin, kTestPage2Layout, outer) {}
};

} // namespace

IUnknown* CreateEffectPage(int page, IUnknown* outer, HRESULT* result) {
    // Page 2 gives TestPage2, and any other number gives TestPage1.
    return page == 2 ? CreatePageObject<TestPage2>(outer, result)
                     : CreatePageObject<TestPage1>(outer, result);
}
