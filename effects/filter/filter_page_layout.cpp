// The filter pages as data: frame, panels, control rows, fader set-up and the controls bound to
// the filter's parameter groups.
#include "filter_page.h"
#include "row_faders.h"

namespace {

using P = IFilterParams;
ZEPH_PAGE_GROUPS(P, A, ZEPH_FILTER_VIEW);

const EditorFrame kFrame = {
    SKIN_AZURE, {0, 0, 760, 284}, DLGB_HELP | DLGB_FILE | DLGB_AB, DLGO_METER | DLGO_MIDI};

// 500 Hz; a fifth of an octave and an octave on 20 * 500^x.
constexpr float kFrequencyDefault = 0.517953157f;
constexpr float kFifthOctave = 0.0223070309f;
constexpr float kOctave = 0.111535139f;

// The frequency's text follows the mode's cap.
const int kFrequencyFollows[] = {kIdcMode, 0};

// ---- page 1 -------------------------------------------------------------------------------------
const DlgPanel kPanels1[] = {
    kGainPanel,
    {{103, 4, 348, 257}, L"Filter"},
    {{351, 4, 596, 257}, L"LFO"},
    {{599, 4, 724, 257}, L"Level-Track"},
};

const ControlLayout kRows1[] = {
    kGainLabelOverFader,
    GainFaderRow(kIdcGain),
    {kIdcMix, ZEPHCTRL_FADER, L"&Mix", 107, 28, 164, 253},
    {kIdcFrequency, ZEPHCTRL_FADER, L"&Frequency", 167, 28, 224, 253},
    {kIdcQ, ZEPHCTRL_FADER, L"&Q", 227, 28, 284, 253},
    {kIdcMode, ZEPHCTRL_BUTTONROW, L"Mo&de", 287, 28, 344, 140},
    {kIdcPoles, ZEPHCTRL_BUTTONROW, L"", 287, 144, 344, 240},
    {kIdcLfoFrequency, ZEPHCTRL_FADER, L"F&requency", 355, 28, 412, 253},
    {kIdcLfoAmount, ZEPHCTRL_FADER, L"&Amount", 415, 28, 472, 253},
    {kIdcOutput, ZEPHCTRL_BUTTON, L"&Output", 475, 28, 532, 68},
    {kIdcLfoPhase, ZEPHCTRL_FADER, L"&Phase", 475, 72, 532, 253},
    {kIdcLfoDest, ZEPHCTRL_BUTTONROW, L"&Dest", 535, 28, 592, 116},
    {kIdcLfoShape, ZEPHCTRL_BUTTONROW, L"&Shape", 535, 120, 592, 232},
    {kIdcTrackDest, ZEPHCTRL_BUTTONROW, L"D&est", 603, 28, 660, 116},
    {kIdcTrackSlope, ZEPHCTRL_FADER, L"S&lope", 603, 120, 660, 253},
    {kIdcTrackAmount, ZEPHCTRL_FADER, L"Amo&unt", 663, 28, 720, 253},
};

// clang-format off
const FaderSetup kOwnFaders1[] = {
    // id,             default,            scale step,   small step,     big step,     unit format
    {kIdcFrequency,    kFrequencyDefault,  0.125f,       kFifthOctave,   kOctave,      L"%s Hz"},
    {kIdcQ,            0.125f,             0.125f,       0.025f,         0.125f,       L"%s"},
    {kIdcLfoFrequency, 0.5f,               0.166666672f, 0.0333333313f,  0.166666672f, L"%s Hz"},
    {kIdcLfoPhase,     0.5f,               0.166666657f, 0.0277777798f,  0.166666657f, L"%s \u00b0"},
    {kIdcTrackSlope,   0.444444448f,       0.111111112f, 0.0222222209f,  0.111111112f, L"%s ms"},
};
// clang-format on
// The level and percentage faders as their rows give them, on both pages; the gain's 0.5 dB step
// is stored one float above 1/60.
const RowFaders kFaders1(kRows1, filter::kRows, kOwnFaders1, HalfDbStep::Above);

// The invisible mnemonic label lies over the gain fader it names.
const ControlOverlap kOverlaps1[] = {{-1, kIdcGain}};

// Every control shows its row's group. The frequency's text follows the mode's cap; the Q, the
// rows and the Poles row (shown by filter_page::ShowFilterControls: band modes show the even pole
// counts) are shown by every refresh.
const BindingRule<P> kRules1[] = {
    {kIdcFrequency, 0, kFrequencyFollows},
    {kIdcQ, kEveryRefresh},
    {kIdcMode, kEveryRefresh},
    {kIdcPoles, kEveryRefresh},
    {kIdcOutput, kOutputSwitch},
    {kIdcLfoDest, kEveryRefresh},
    {kIdcLfoShape, kEveryRefresh},
    {kIdcTrackDest, kEveryRefresh},
};
const RowBindings kBindings1(kRows1, filter::kRows, kRowGroups, kRules1);

// ---- page 2 -------------------------------------------------------------------------------------
const DlgPanel kPanels2[] = {
    kGainPanelNoMnemonic,
    {{103, 4, 348, 257}, L"Filter"},
    {{351, 4, 724, 257}, L""},
};

const ControlLayout kRows2[] = {
    GainFaderRow(kIdcGain),
    {kIdcMix, ZEPHCTRL_FADER, L"Mix", 107, 28, 164, 253},
    {kIdcFrequency, ZEPHCTRL_FADER, L"Frequency", 167, 28, 224, 253},
    {kIdcQ, ZEPHCTRL_FADER, L"Q", 227, 28, 284, 253},
    {kIdcMode, ZEPHCTRL_BUTTONROW, L"Mode", 287, 28, 344, 140},
    {kIdcPoles, ZEPHCTRL_BUTTONROW, L"", 287, 144, 344, 240},
    {kIdcPlot, ZEPHCTRL_FREQPLOT, L"", 353, 6, 723, 256},
};

// clang-format off
const FaderSetup kOwnFaders2[] = {
    // id,             default,            scale step,   small step,     big step,     unit format
    {kIdcMix,          0.0f,               0.1f,         0.02f,          0.1f,         L"%s %%"},
    {kIdcFrequency,    kFrequencyDefault,  0.125f,       kFifthOctave,   kOctave,      L"%s Hz"},
    {kIdcQ,            0.125f,             0.125f,       0.025f,         0.125f,       L"%s"},
};
// clang-format on
const RowFaders kFaders2(kRows2, filter::kRows, kOwnFaders2, HalfDbStep::Above);

// Page 1's LFO, Output and level-tracking controls (MIDI changes) redraw page 2's plot markers.
const int kForeign2[] = {kIdcLfoFrequency, kIdcLfoAmount,  kIdcOutput,      kIdcLfoPhase, kIdcLfoShape,
                         kIdcLfoDest,      kIdcTrackSlope, kIdcTrackAmount, kIdcTrackDest};

// Every control shows its row's group, as on page 1.
const BindingRule<P> kRules2[] = {
    {kIdcFrequency, 0, kFrequencyFollows},
    {kIdcQ, kEveryRefresh},
    {kIdcMode, kEveryRefresh},
    {kIdcPoles, kEveryRefresh},
};
const RowBindings kBindings2(kRows2, filter::kRows, kRowGroups, kRules2);

} // namespace

const EditorLayout kFilterPage1Layout =
    PageLayoutOf(kFrame, kPanels1, kRows1, kFaders1).withOverlaps(kOverlaps1);

const EditorLayout kFilterPage2Layout =
    PageLayoutOf(kFrame, kPanels2, kRows2, kFaders2).withForeignIds(kForeign2);

const PageBindingTable<IFilterParams> kFilterPage1Bindings(kBindings1);
const PageBindingTable<IFilterParams> kFilterPage2Bindings(kBindings2);
