// The equaliser pages as data: frame, panels, control rows, fader set-up and the controls bound to
// the equaliser's parameter groups.
#include "paramEq_page.h"
#include "row_faders.h"

// clang-format off
const EqBandControls kEqBandControls[4] = {
    // on,         gain,           frequency,           Q
    {kIdcBassOn,   kIdcBassGain,   kIdcBassFrequency,   0},
    {kIdcMid1On,   kIdcMid1Gain,   kIdcMid1Frequency,   kIdcMid1Q},
    {kIdcMid2On,   kIdcMid2Gain,   kIdcMid2Frequency,   kIdcMid2Q},
    {kIdcTrebleOn, kIdcTrebleGain, kIdcTrebleFrequency, 0},
};
// clang-format on

namespace {

using P = IEqParams;
ZEPH_PAGE_GROUPS(P, A, ZEPH_PARAMEQ_VIEW);
// Page 2's master fader sends no MIDI.
const SingleParam<P> kGainNoMidi = ZEPH_SINGLE_PARAM_NO_MIDI(P, Gain);

const EditorFrame kFrame = {
    SKIN_AZURE, {0, 0, 768, 284}, DLGB_HELP | DLGB_FILE | DLGB_AB, DLGO_METER | DLGO_MIDI};

// 1/60 stored as 0x3C88888A, one step above the nearest float.
constexpr float kSixtieth = 0.0166666694f;
constexpr float kQDefault = 0.333333343f;
constexpr float kSixth = 0.166666672f;

// The frequency and Q faders of both pages.
// clang-format off
const FaderSetup kOwnFaders[] = {
    // id,                 default,      scale step, small step, big step, unit format
    {kIdcBassFrequency,    0.5f,         0.125f,     0.025f,     0.125f,   L"%s Hz"},
    {kIdcMid1Frequency,    0.5f,         0.125f,     0.025f,     0.125f,   L"%s Hz"},
    {kIdcMid2Frequency,    0.5f,         0.125f,     0.025f,     0.125f,   L"%s Hz"},
    {kIdcMid1Q,            kQDefault,    kSixth,     kSixtieth,  kSixth,   L"%s"},
    {kIdcMid2Q,            kQDefault,    kSixth,     kSixtieth,  kSixth,   L"%s"},
    {kIdcTrebleFrequency,  0.666666687f, kSixth,     kSixtieth,  kSixth,   L"%s kHz"},
};
// clang-format on

// ---- page 1 -------------------------------------------------------------------------------------
const DlgPanel kPanels1[] = {
    kGainPanel,
    {{103, 4, 228, 257}, L"Bass"},
    {{231, 4, 416, 257}, L"Mid 1"},
    {{419, 4, 604, 257}, L"Mid 2"},
    {{607, 4, 732, 257}, L"Treble"},
};

const ControlLayout kRows1[] = {
    GainFaderRow(kIdcGain),
    {kIdcBassOn, ZEPHCTRL_BUTTON, L"", 107, 28, 164, 52},
    {kIdcBassGain, ZEPHCTRL_FADER, L"", 107, 56, 164, 253},
    {kIdcBassFrequency, ZEPHCTRL_FADER, L"Frequency", 167, 28, 224, 253},
    {kIdcMid1On, ZEPHCTRL_BUTTON, L"", 235, 28, 292, 52},
    {kIdcMid1Gain, ZEPHCTRL_FADER, L"", 235, 56, 292, 253},
    {kIdcMid1Frequency, ZEPHCTRL_FADER, L"Frequency", 295, 28, 352, 253},
    {kIdcMid1Q, ZEPHCTRL_FADER, L"Q", 355, 28, 412, 253},
    {kIdcMid2On, ZEPHCTRL_BUTTON, L"", 423, 28, 480, 52},
    {kIdcMid2Gain, ZEPHCTRL_FADER, L"", 423, 56, 480, 253},
    {kIdcMid2Frequency, ZEPHCTRL_FADER, L"Frequency", 483, 28, 540, 253},
    {kIdcMid2Q, ZEPHCTRL_FADER, L"Q", 543, 28, 600, 253},
    {kIdcTrebleOn, ZEPHCTRL_BUTTON, L"", 611, 28, 668, 52},
    {kIdcTrebleGain, ZEPHCTRL_FADER, L"", 611, 56, 668, 253},
    {kIdcTrebleFrequency, ZEPHCTRL_FADER, L"Frequency", 671, 28, 728, 253},
};

// The gains as their rows give them, on both pages; their 0.5 dB step is stored one float above
// 1/60.
const RowFaders kFaders1(kRows1, eq::kRows, kOwnFaders, HalfDbStep::Above);

// Every control shows its row's group (a band's switch and faders their band).
const RowBindings kBindings1(kRows1, eq::kRows, kRowGroups);

// ---- page 2 -------------------------------------------------------------------------------------
const DlgPanel kPanels2[] = {
    kGainPanel,
    {{103, 4, 536, 257}, L""},
    {{539, 4, 604, 257}, L"Band"},
    {{607, 4, 732, 257}, L"Q"},
};

const ControlLayout kRows2[] = {
    GainFaderRow(kIdcGain),
    {kIdcPlot, ZEPHCTRL_FREQPLOT, L"", 105, 6, 535, 256},
    {kIdcBassOn, ZEPHCTRL_BUTTON, L"&Bass", 543, 28, 600, 68},
    {kIdcMid1On, ZEPHCTRL_BUTTON, L"Mid &1", 543, 72, 600, 112},
    {kIdcMid2On, ZEPHCTRL_BUTTON, L"Mid &2", 543, 116, 600, 156},
    {kIdcTrebleOn, ZEPHCTRL_BUTTON, L"&Treble", 543, 160, 600, 200},
    {kIdcMid1Q, ZEPHCTRL_FADER, L"&Mid 1", 611, 28, 668, 253},
    {kIdcMid2Q, ZEPHCTRL_FADER, L"M&id 2", 671, 28, 728, 253},
};

const RowFaders kFaders2(kRows2, eq::kRows, kOwnFaders, HalfDbStep::Above);

// Page 1's band gains and frequencies (MIDI changes) move page 2's handles.
const int kForeign2[] = {kIdcBassGain, kIdcBassFrequency, kIdcMid1Gain,   kIdcMid1Frequency,
                         kIdcMid2Gain, kIdcMid2Frequency, kIdcTrebleGain, kIdcTrebleFrequency};

// Every control shows its row's group; the master fader without its MIDI send.
const BindingRule<P> kRules2[] = {{kIdcGain, 0, nullptr, 0.0f, nullptr, kGainNoMidi}};
const RowBindings kBindings2(kRows2, eq::kRows, kRowGroups, kRules2);

} // namespace

const EditorLayout kEqPage1Layout = PageLayoutOf(kFrame, kPanels1, kRows1, kFaders1);

const EditorLayout kEqPage2Layout =
    PageLayoutOf(kFrame, kPanels2, kRows2, kFaders2).withForeignIds(kForeign2);

const PageBindingTable<IEqParams> kEqPage1Bindings(kBindings1);
const PageBindingTable<IEqParams> kEqPage2Bindings(kBindings2);
