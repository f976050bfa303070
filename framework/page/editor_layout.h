// An editor page as constant data: its frame, its group panels, one row per control window and
// one row per fader's set-up, and the help popups of its controls. An effect describes each of
// its pages with one EditorLayout; the framework page builds the page from it.
#pragma once

#include <windows.h>

#include <vector>

#include "help/help.h"
#include "param_mapping.h"
#include "zeph_ctrl.h"

// One control window: id, window class (a control-library class such as ZEPHCTRL_FADER, or
// L"STATIC" for an invisible label whose caption carries a keyboard mnemonic, id -1), caption,
// rectangle in the page's client coordinates.
struct ControlLayout {
    int id;
    const wchar_t* windowClass;
    const wchar_t* caption;
    int left, top, right, bottom;
};

// One fader's initial set-up (channel 0): default, scale-line spacing, arrow-key steps, unit
// format such as L"%s dB". With `marks`, an exponential row, the fader also gets that row's
// decade marks (DecadeMarks, fader_scale.h) after its set-up.
struct FaderSetup {
    int id;
    float defaultValue;
    float scaleStep;
    float smallStep;
    float bigStep;
    const wchar_t* unitFormat;
    const ParamRow* marks = nullptr;
};

// Texts a control gets once the page has made it: a button row's rows, or a button's two state
// texts (texts[0] in state 0, texts[1] in state 1).
enum class ControlTextKind : uint8_t { Rows, Button };
struct ControlTexts {
    int id;
    ControlTextKind kind;
    const wchar_t* const* texts;
    int count;
};

// The help popups of a page's controls as a rule over the plug-in's help context base: control i
// of the rule opens topic base + firstTopic + i. The controls are those `rows` name (channel 0,
// in row order; a row without a control keeps its topic number unused), or without rows the
// controls firstControl .. firstControl + controlCount - 1.
struct HelpPopupRule {
    int firstTopic;
    const ParamRow* rows;
    int rowCount;
    int firstControl;
    int controlCount;
};

// The frame of a page (the fixed part of its tagDlgInfo): skin, client rectangle, optional bar
// buttons (DLGB_*) and plug-in options (DLGO_*). The registry name is the plug-in's.
struct EditorFrame {
    int skin;
    RECT clientRect;
    BYTE barButtons;
    BYTE options;
};

// Two controls of a layout that share pixels on purpose (an invisible mnemonic label laid over
// the control it names). Any other two rows of a layout lie apart.
struct ControlOverlap {
    int first;
    int second;
};

struct EditorLayout {
    const EditorFrame* frame;
    const DlgPanel* panels;
    int panelCount;
    const ControlLayout* rows;
    int rowCount;
    const FaderSetup* faders;
    int faderCount;
    const HelpPopup* popups; // ends with a row of control id 0; may be null (see popupRule)
    // Controls of the plug-in's other page whose outside changes this page follows too (a MIDI
    // change of the tempo on page 2's plate moves page 1's delay fader). Any other id that is not
    // one of this page's rows is no refresh of this page.
    const int* foreignIds;
    int foreignIdCount;
    const ControlOverlap* overlaps; // may be null
    int overlapCount;
    // The popups made from the plug-in's help base where `popups` is null; null: none.
    const HelpPopupRule* popupRule = nullptr;
    // Texts the controls get after the framework has made them, in this order; may be null.
    const ControlTexts* texts = nullptr;
    int textCount = 0;

    // The layout with one more part, its count taken from the array.
    template <int N> constexpr EditorLayout withPopups(const HelpPopup (&table)[N]) const {
        return with(&EditorLayout::popups, table);
    }
    template <int N> constexpr EditorLayout withForeignIds(const int (&ids)[N]) const {
        return with(&EditorLayout::foreignIds, ids).with(&EditorLayout::foreignIdCount, N);
    }
    template <int N> constexpr EditorLayout withOverlaps(const ControlOverlap (&pairs)[N]) const {
        return with(&EditorLayout::overlaps, pairs).with(&EditorLayout::overlapCount, N);
    }
    constexpr EditorLayout withPopupRule(const HelpPopupRule& rule) const {
        return with(&EditorLayout::popupRule, &rule);
    }
    template <int N> constexpr EditorLayout withTexts(const ControlTexts (&table)[N]) const {
        return with(&EditorLayout::texts, table).with(&EditorLayout::textCount, N);
    }

private:
    template <class T, class V> constexpr EditorLayout with(T EditorLayout::*part, V value) const {
        EditorLayout l = *this;
        l.*part = value;
        return l;
    }
};

// A layout of a frame, its panels, its control rows and its faders' set-up, the counts taken from
// the arrays; the other parts follow by EditorLayout's with... calls:
//   const EditorLayout kPageLayout = PageLayoutOf(kFrame, kPanels, kRows, kFaders).withTexts(kTexts);
template <int P, int R>
constexpr EditorLayout PageLayoutOf(const EditorFrame& frame, const DlgPanel (&panels)[P],
                                    const ControlLayout (&rows)[R]) {
    return {&frame, panels, P, rows, R, nullptr, 0, nullptr, nullptr, 0, nullptr, 0};
}
template <int P, int R, int F>
constexpr EditorLayout PageLayoutOf(const EditorFrame& frame, const DlgPanel (&panels)[P],
                                    const ControlLayout (&rows)[R], const FaderSetup (&faders)[F]) {
    return {&frame, panels, P, rows, R, faders, F, nullptr, nullptr, 0, nullptr, 0};
}

// The popup table of `rule` over help context base `helpBase`, ended by a row of control id 0.
std::vector<HelpPopup> HelpPopupsOf(const HelpPopupRule& rule, int helpBase);

// Element counts for the layout initialisers: { kRows, ZEPH_COUNT(kRows) }.
#define ZEPH_COUNT(array) static_cast<int>(sizeof(array) / sizeof((array)[0]))

// The gain column a page begins with, right of the frame's bar: the panel (titled with the
// mnemonic or, on a page whose controls carry none, without it), the full-height fader and the
// invisible mnemonic label, over the panel's title or over the fader (a layout overlap then).
inline constexpr DlgPanel kGainPanel = {{35, 4, 100, 257}, L"&Gain"};
inline constexpr DlgPanel kGainPanelNoMnemonic = {{35, 4, 100, 257}, L"Gain"};
constexpr ControlLayout GainFaderRow(int id) {
    return {id, ZEPHCTRL_FADER, L"", 39, 28, 96, 253};
}
inline constexpr ControlLayout kGainLabelOverTitle = {-1, L"STATIC", L"&Gain:", 39, 4, 96, 28};
inline constexpr ControlLayout kGainLabelOverFader = {-1, L"STATIC", L"&Gain:", 39, 28, 96, 253};

// The framework's meter column (pages with the framework meter row and ShowMeter on): one panel
// and three controls left of the effect's own, which move right by kMeterColumnWidth.
constexpr int kMeterColumnWidth = 62;
enum : int { IDC_METER = 2000, IDC_METER_RESET = 2001, IDC_METER_SOURCE = 2002 };
extern const DlgPanel kMeterPanel;
extern const ControlLayout kMeterRows[3];
extern const wchar_t kMeterTitleInput[];
extern const wchar_t kMeterTitleOutput[];

// A page's own copy of its layout: a tagDlgInfo with its panels, and the control rows.
class PageLayout {
public:
    // Copies `layout`; with `meterColumn` every panel, every row and the client right move right
    // by kMeterColumnWidth and the meter panel and rows are appended unshifted. The record's
    // registry name is `registryName` (ASCII, cut to 19 characters).
    void build(const EditorLayout& layout, bool meterColumn, const wchar_t* registryName);
    void clear();
    bool empty() const { return m_frame.empty(); }

    // Null while empty.
    tagDlgInfo* frame() { return m_frame.empty() ? nullptr : reinterpret_cast<tagDlgInfo*>(m_frame.data()); }
    DlgPanel* panels() { return frame() ? DlgInfoPanels(frame()) : nullptr; }
    int panelCount() { return frame() ? frame()->panelCount : 0; }
    const std::vector<ControlLayout>& rows() const { return m_rows; }
    // The row of control `id`, or null.
    const ControlLayout* row(int id) const;

private:
    // The record and its panels, in 8-byte units so that its handles are aligned.
    std::vector<unsigned long long> m_frame;
    std::vector<ControlLayout> m_rows;
};
