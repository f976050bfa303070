/*
 * Builds the two editor pages of the test effect as a second-series plug-in. Constant layout and
 * binding tables describe each page's windows, and SeriesView turns the program's words into
 * level, invert and shape values. Each page class passes its table, the shared plug-in descriptor
 * and its layout to ViewBoundPage, which makes a SeriesView over the connected IEffectParamsC each
 * time it is used. UseSeriesPlugin changes the global descriptor and has to run before any page
 * opens. CreateEffectPage picks the page class by its number.
 */
#include "series_page.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "plugin_entry.h"

// The "%s" takes the fader's value text, and the digits after it make the unit text long enough
// that the tests can check how the fader and its value label cut it short.
const wchar_t kSeriesLongFormat[] = L"%s 123456789012345678901234567890123456";
// Three texts, one for each shape that SetShape accepts (0 to 2), in row order.
const wchar_t* const kSeriesShapeRows[3] = {L"Saw", L"Triangle", L"Rect"};
const wchar_t kSeriesInvertOff[] = L"normal";
const wchar_t kSeriesInvertOn[] = L"inverted";

namespace {

// The second series' layouts name MIDI among their options; the plug-in has none.
const EditorFrame kFrame = {
    SKIN_AZURE, {0, 0, 300, 284}, DLGB_HELP | DLGB_FILE | DLGB_AB, DLGO_METER | DLGO_MIDI};

using V = SeriesView;
// The NO_MIDI variants fit a plug-in that has no MIDI, which UseSeriesPlugin sets.
const ChannelParam<V> kLevel = ZEPH_CHANNEL_PARAM_NO_MIDI(V, Level);
const SwitchParam<V> kInvert = ZEPH_SWITCH_PARAM_NO_MIDI(V, Invert);
const ChoiceParam<V> kShape = ZEPH_CHOICE_PARAM_NO_MIDI(V, Shape);

// clang-format off
const DlgPanel kPanels1[] = {{{35, 4, 168, 257}, L"&Level"}, {{171, 4, 236, 257}, L"Shape"}};
// The STATIC row shares the fader's rectangle and carries only the mnemonic; kOverlaps1 declares
// that overlap.
const ControlLayout kRows1[] = {
    // id               class               caption     left, top, right, bottom
    {-1,                L"STATIC",          L"&Level:", 39,  28, 96,  253},
    {kIdcSeriesLevel,   ZEPHCTRL_FADER,     L"",        39,  28, 96,  253},
    {kIdcSeriesAnalyse, ZEPHCTRL_FADER,     L"Analyse", 107, 28, 164, 253},
    {kIdcSeriesInvert,  ZEPHCTRL_BUTTON,    L"Invert",  175, 28, 232, 88},
    {kIdcSeriesShape,   ZEPHCTRL_BUTTONROW, L"Shape",   175, 92, 232, 200},
};
// Both faders use the same value settings and differ only in their unit format.
const FaderSetup kFaders1[] = {
    {kIdcSeriesLevel,   0.5f, 0.1f, 0.02f, 0.1f, L"%s %%"},
    {kIdcSeriesAnalyse, 0.5f, 0.1f, 0.02f, 0.1f, kSeriesLongFormat},
};
// Records that the label with id -1 and the level fader deliberately cover the same rectangle.
const ControlOverlap kOverlaps1[] = {{-1, kIdcSeriesLevel}};
// Controls that belong to the other page: Band is on page 2 only.
const int kForeign1[] = {kIdcSeriesBand};

const DlgPanel kPanels2[] = {{{35, 4, 100, 257}, L"Band"}};
const ControlLayout kRows2[] = {
    {kIdcSeriesBand, ZEPHCTRL_FADER, L"Band", 39, 28, 96, 253},
};
// Analyse is on page 1 only, so page 2 lists it as foreign.
const int kForeign2[] = {kIdcSeriesAnalyse};

// Zero-terminated list; binding Analyse to it makes a change through page 2's Band fader refresh
// Analyse as well, since both show channel 1.
const int kFollowsBand[] = {kIdcSeriesBand, 0};
const int kFollowsAnalyse[] = {kIdcSeriesAnalyse, 0};

// Level and Analyse use the same channel group, one channel each: channel 0 and channel 1.
const PageBinding<V> kBindings1[] = {
    // id               control               group    first channel, channels, flags, refreshed also by
    {kIdcSeriesLevel,   BoundControl::Fader,  kLevel,  0, 1},
    {kIdcSeriesAnalyse, BoundControl::Fader,  kLevel,  1, 1, 0, kFollowsBand},
    {kIdcSeriesInvert,  BoundControl::Button, kInvert},
    {kIdcSeriesShape,   BoundControl::Row,    kShape},
};
// The mirror of Analyse: channel 1 again, refreshed when Analyse changes on page 1.
const PageBinding<V> kBindings2[] = {
    {kIdcSeriesBand,    BoundControl::Fader,  kLevel,  1, 1, 0, kFollowsAnalyse},
};
// clang-format on

const PageBindingTable<V> kTable1(kBindings1);
const PageBindingTable<V> kTable2(kBindings2);

} // namespace

// clang-format off
const EditorLayout kSeriesPage1Layout = {
    &kFrame, kPanels1, ZEPH_COUNT(kPanels1), kRows1, ZEPH_COUNT(kRows1), kFaders1, ZEPH_COUNT(kFaders1),
    nullptr, kForeign1, ZEPH_COUNT(kForeign1), kOverlaps1, ZEPH_COUNT(kOverlaps1),
};
const EditorLayout kSeriesPage2Layout = {
    &kFrame, kPanels2, ZEPH_COUNT(kPanels2), kRows2, ZEPH_COUNT(kRows2), nullptr, 0,
    nullptr, kForeign2, ZEPH_COUNT(kForeign2), nullptr, 0,
};
// clang-format on

void UseSeriesPlugin() {
    // With midi off the frame's DLGO_MIDI option is dropped; the settings test expects only
    // DLGO_METER.
    g_testPlugin.midi = false;
    g_testPlugin.layout = InterfaceLayout::C;
    g_testPlugin.helpFile = "AmbrotLine.HLP";
    g_testPlugin.helpKey = L"Software\\pernitode\\AmbrotLine";
}

HRESULT SeriesView::GetLevel(float* dest, int ch) {
    *dest = level(ch);
    return S_OK;
}
HRESULT SeriesView::SetLevel(float value, int ch) {
    setLevel(value, ch);
    return S_OK;
}
HRESULT SeriesView::FormatLevel(char* buffer, int ch) {
    float v = 0.0f;
    GetLevel(&v, ch);
    // Shown in percent with one decimal, e.g. a stored 0.5 prints as "50.0".
    std::snprintf(buffer, kControlTextChars, "%3.1f", v * 100.0f);
    return S_OK;
}
HRESULT SeriesView::ParseLevel(const char* text, int ch) {
    // The inverse of FormatLevel: "25" becomes 0.25. setLevel then clamps the value to 0..1, so
    // "150" stores 1.0.
    return SetLevel(static_cast<float>(std::atof(text)) * 0.01f, ch);
}
HRESULT SeriesView::GetInvert(BYTE* dest) {
    *dest = static_cast<BYTE>(word(kTestSwitchWord) & 1);
    return S_OK;
}
HRESULT SeriesView::SetInvert(BYTE on) {
    setWord(kTestSwitchWord, on ? 1 : 0);
    return S_OK;
}
HRESULT SeriesView::GetShape(int* dest) {
    *dest = static_cast<int>(word(0) & 0xFF);
    return S_OK;
}
HRESULT SeriesView::SetShape(int shape) {
    // Clamps to the three row texts (-3 stores 0, 7 stores 2) and replaces all of word 0.
    setWord(0, static_cast<uint32_t>(shape < 0 ? 0 : shape > 2 ? 2 : shape));
    return S_OK;
}

namespace {

// Adds to the bound page the texts that the layout table cannot hold: the invert button's two
// states and the shape row's three captions.
template <class Base> class SeriesPageOf : public ViewBoundPage<SeriesView, IEffectParamsC, Base> {
public:
    template <class... Args>
    SeriesPageOf(const PageBindingTable<SeriesView>& bindings, Args&&... args)
        : ViewBoundPage<SeriesView, IEffectParamsC, Base>(bindings, static_cast<Args&&>(args)...) {}
    int CreateControls() override {
        Base::CreateControls();
        // Base::CreateControls has to run first so that the control handles exist.
        SetButtonTexts(this->control(kIdcSeriesInvert), kSeriesInvertOff, kSeriesInvertOn);
        SetRowTexts(this->control(kIdcSeriesShape), kSeriesShapeRows, 3);
        return 1;
    }
    int RefreshControls(int id) override {
        // An editor-wide refresh becomes id 0, which the bound page treats as a refresh of every
        // control.
        return BoundPage<SeriesView, Base>::RefreshControls(id == ID_EDITOR_REFRESH ? 0 : id);
    }
};

class SeriesPage1 : public SeriesPageOf<EffectPage> {
public:
    explicit SeriesPage1(IUnknown* outer)
        : SeriesPageOf(kTable1, g_testPlugin, kSeriesPage1Layout, outer, 0) {}
};

class SeriesPage2 : public SeriesPageOf<EffectPage2> {
public:
    explicit SeriesPage2(IUnknown* outer) : SeriesPageOf(kTable2, g_testPlugin, kSeriesPage2Layout, outer) {}
};

} // namespace

// Page 2 gives SeriesPage2, and any other number gives SeriesPage1.
IUnknown* CreateEffectPage(int page, IUnknown* outer, HRESULT* result) {
    return page == 2 ? CreatePageObject<SeriesPage2>(outer, result)
                     : CreatePageObject<SeriesPage1>(outer, result);
}
