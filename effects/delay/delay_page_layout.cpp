// The delay pages as data: frame, panels, control rows, fader set-up, help popups and the
// controls bound to the delay's parameter groups.
#include "delay_page.h"
#include "fader_scale.h"
#include "row_faders.h"

namespace {

using P = IDelayParams;
ZEPH_PAGE_GROUPS(P, A, ZEPH_DELAY_VIEW);

const EditorFrame kFrame = {
    SKIN_AZURE, {0, 0, 520, 284}, DLGB_HELP | DLGB_FILE | DLGB_AB, DLGO_METER | DLGO_MIDI};

// Controls 1000 to 1008 open popups help base + 3 to base + 11, on both pages: by control, not by
// row (the tempo rows' controls lie beyond 1008).
const HelpPopupRule kPopups = {3, nullptr, 0, 1000, 9};

// ---- page 1 -------------------------------------------------------------------------------------
const DlgPanel kPanels1[] = {
    kGainPanel,
    {{103, 4, 288, 257}, L"Delay"},
    {{291, 4, 416, 257}, L"Filter"},
    {{419, 4, 484, 257}, L"Mode"},
};

const ControlLayout kRows1[] = {
    kGainLabelOverFader,
    GainFaderRow(kIdcGain),
    {kIdcMix, ZEPHCTRL_FADER, L"&Mix", 107, 28, 164, 253},
    {kIdcDelay, ZEPHCTRL_FADER, L"&Delay", 167, 28, 224, 253},
    {kIdcFeedback, ZEPHCTRL_FADER, L"&Feedback", 227, 28, 284, 253},
    {kIdcHighpass, ZEPHCTRL_FADER, L"&Highpass", 295, 28, 352, 253},
    {kIdcLowpass, ZEPHCTRL_FADER, L"&Lowpass", 355, 28, 412, 253},
    {kIdcOutput, ZEPHCTRL_BUTTON, L"&Output", 423, 28, 480, 68},
    {kIdcHpMode, ZEPHCTRL_BUTTONROW, L"H&P-Mode", 423, 72, 480, 160},
    {kIdcLpMode, ZEPHCTRL_BUTTONROW, L"LP-&Mode", 423, 164, 480, 252},
};

// The low-pass 4 kHz by default, on both pages.
const float kLowpassDefault = FaderPosition(delay::kRows[DelayRows::kRowLowpass], 4.0);

const FaderSetup kOwnFaders1[] = {
    {kIdcDelay, 0.5f, 0.1f, 0.02f, 0.1f, L"%s ms"},
    {kIdcFeedback, 0.0f, 0.1f, 0.02f, 0.1f, L"%s %%"},
    {kIdcHighpass, 0.5f, 0.125f, 0.025f, 0.125f, L"%s Hz"},
    {kIdcLowpass, kLowpassDefault, 1.0f / 6.0f, 1.0f / 30.0f, 1.0f / 6.0f, L"%s kHz"},
};
// The gain and the mix as their rows give them, on both pages; the gain's 0.5 dB step is stored
// one float above 1/60.
const RowFaders kFaders1(kRows1, delay::kRows, kOwnFaders1, HalfDbStep::Above);

// Page 2's tempo, Fit switches and divisions move page 1's delays.
const int kForeign1[] = {kIdcTempo, kIdcFitLeft, kIdcNotesLeft, kIdcFitRight, kIdcNotesRight};

// The invisible mnemonic label lies over the gain fader it names.
const ControlOverlap kOverlaps1[] = {{-1, kIdcGain}};

// Page 1's delay also follows the tempo, the Fit switches and the divisions of page 2.
const int kDelayFollows[] = {kIdcTempo, kIdcFitLeft, kIdcNotesLeft, kIdcFitRight, kIdcNotesRight, 0};

// Every control shows its row's group; the delay also with page 2's tempo, Fit switches and
// divisions.
const BindingRule<P> kRules1[] = {
    {kIdcDelay, 0, kDelayFollows},
    {kIdcOutput, kOutputSwitch},
};
const RowBindings kBindings1(kRows1, delay::kRows, kRowGroups, kRules1);

// ---- page 2 -------------------------------------------------------------------------------------
const DlgPanel kPanels2[] = {
    kGainPanelNoMnemonic,
    {{103, 4, 348, 257}, L"Delay"},
    {{351, 4, 416, 257}, L"Filter"},
    {{419, 4, 484, 257}, L"Mode"},
};

const ControlLayout kRows2[] = {
    GainFaderRow(kIdcGain),
    {kIdcMix, ZEPHCTRL_FADER, L"Mix", 107, 28, 164, 253},
    {kIdcTempoLabel, ZEPHCTRL_LABEL, L"Tempo", 167, 28, 224, 44},
    {kIdcTempo, ZEPHCTRL_PLATE, L"", 227, 28, 284, 53},
    {kIdcFitLeft, ZEPHCTRL_BUTTON, L"L-Delay", 167, 57, 224, 97},
    {kIdcNotesLeft, ZEPHCTRL_FADER, L"", 167, 101, 224, 253},
    {kIdcFitRight, ZEPHCTRL_BUTTON, L"R-Delay", 227, 57, 284, 97},
    {kIdcNotesRight, ZEPHCTRL_FADER, L"", 227, 101, 284, 253},
    {kIdcFeedback, ZEPHCTRL_FADER, L"Feedback", 287, 28, 344, 253},
    {kIdcHighpass, ZEPHCTRL_FADER, L"Highpass", 355, 28, 412, 140},
    {kIdcLowpass, ZEPHCTRL_FADER, L"Lowpass", 355, 140, 412, 253},
    {kIdcOutput, ZEPHCTRL_BUTTON, L"Output", 423, 28, 480, 68},
    {kIdcHpMode, ZEPHCTRL_BUTTONROW, L"HP-Mode", 423, 72, 480, 160},
    {kIdcLpMode, ZEPHCTRL_BUTTONROW, L"LP-Mode", 423, 164, 480, 252},
};

const FaderSetup kOwnFaders2[] = {
    {kIdcFeedback, 0.0f, 0.1f, 0.02f, 0.1f, L"%s %%"},
    {kIdcNotesLeft, 0.0f, 0.1f, 0.02f, 0.1f, L"%s"},
    {kIdcNotesRight, 0.0f, 0.1f, 0.02f, 0.1f, L"%s"},
    {kIdcHighpass, 0.5f, 0.25f, 0.025f, 0.125f, L"%s Hz"},
    {kIdcLowpass, kLowpassDefault, 1.0f / 3.0f, 1.0f / 30.0f, 1.0f / 6.0f, L"%s kHz"},
};
const RowFaders kFaders2(kRows2, delay::kRows, kOwnFaders2, HalfDbStep::Above);

// Page 1's delay fader (MIDI controllers 4 and 5) may switch a channel to Free.
const int kForeign2[] = {kIdcDelay};

// Every control shows its row's group but the note faders (the page's own). The Fit switches
// are shown by every refresh; the tempo plate steps one beat per minute per arrow step (the plate
// repeats it while an arrow is held) without MIDI.
// clang-format off
const BindingRule<P> kRules2[] = {
    {kIdcOutput, kOutputSwitch},
    {kIdcTempo, 0, nullptr, 1.0f, nullptr, delay_page::kTempo},
    {kIdcFitLeft, kEveryRefresh},
    {kIdcNotesLeft, kNotBound},
    {kIdcFitRight, kEveryRefresh},
    {kIdcNotesRight, kNotBound},
};
// clang-format on
const RowBindings kBindings2(kRows2, delay::kRows, kRowGroups, kRules2);

} // namespace

const EditorLayout kDelayPage1Layout = PageLayoutOf(kFrame, kPanels1, kRows1, kFaders1)
                                           .withForeignIds(kForeign1)
                                           .withOverlaps(kOverlaps1)
                                           .withPopupRule(kPopups);

const EditorLayout kDelayPage2Layout =
    PageLayoutOf(kFrame, kPanels2, kRows2, kFaders2).withForeignIds(kForeign2).withPopupRule(kPopups);

const PageBindingTable<IDelayParams> kDelayPage1Bindings(kBindings1);
const PageBindingTable<IDelayParams> kDelayPage2Bindings(kBindings2);

// The tempo's steps and typed texts send no MIDI.
const SingleParam<IDelayParams> delay_page::kTempo = ZEPH_SINGLE_PARAM_NO_MIDI(IDelayParams, Tempo);
