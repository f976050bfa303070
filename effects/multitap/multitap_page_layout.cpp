// The multi-tap page as data: frame, panels, control rows, fader set-up and the controls bound to
// the multi-tap's parameter groups.
#include "multitap_page.h"
#include "row_faders.h"

namespace {

using P = IMultiTapParams;
ZEPH_PAGE_GROUPS(P, A, ZEPH_MULTITAP_VIEW);
// The tempo's steps and typed texts send no MIDI.
const SingleParam<P> kTempoNoMidi = ZEPH_SINGLE_PARAM_NO_MIDI(P, Tempo);

const EditorFrame kFrame = {
    SKIN_AZURE, {0, 0, 768, 284}, DLGB_HELP | DLGB_FILE | DLGB_AB, DLGO_METER | DLGO_MIDI};

const DlgPanel kPanels[] = {
    kGainPanelNoMnemonic,        {{103, 4, 288, 257}, L"Taps"},   {{291, 4, 536, 131}, L""},
    {{291, 131, 536, 257}, L""}, {{539, 4, 664, 257}, L"Filter"}, {{667, 4, 732, 257}, L"Mode"},
};

// clang-format off
const ControlLayout kRows[] = {
    // id           class               caption        left, top, right, bottom
    GainFaderRow(kIdcGain),
    {kIdcMix,       ZEPHCTRL_FADER,     L"Mix",        107, 28,  164, 253},
    {kIdcTaps,      ZEPHCTRL_BUTTONROW, L"Taps",       167, 28,  224, 236},
    {kIdcTempo,     ZEPHCTRL_PLATE,     L"Tempo",      227, 28,  284, 68},
    {kIdcFitMode,   ZEPHCTRL_BUTTON,    L"",           227, 72,  284, 96},
    {kIdcGrid,      ZEPHCTRL_FADER,     L"Grid",       227, 100, 284, 253},
    {kIdcLevelPlot, ZEPHCTRL_PLOT,      L"",           293, 6,   535, 130},
    {kIdcPanPlot,   ZEPHCTRL_PLOT,      L"",           293, 133, 535, 256},
    {kIdcHighpass,  ZEPHCTRL_FADER,     L"Highpass",   543, 28,  600, 253},
    {kIdcLowpass,   ZEPHCTRL_FADER,     L"Lowpass",    603, 28,  660, 253},
    {kIdcOutput,    ZEPHCTRL_BUTTON,    L"Output",     671, 28,  728, 68},
    {kIdcHpMode,    ZEPHCTRL_BUTTONROW, L"HP-Mode",    671, 72,  728, 160},
    {kIdcLpMode,    ZEPHCTRL_BUTTONROW, L"LP-Mode",    671, 164, 728, 252},
};

// The gain and the mix as their rows give them.
const FaderSetup kOwnFaders[] = {
    // id           default     scale        small         big          unit
    {kIdcGrid,      1.0f,       1.0f / 13,   1.0f / 13,    1.0f / 13,   L"/%s"},
    {kIdcHighpass,  0.5f,       0.125f,      0.025f,       0.125f,      L"%s Hz"},
    {kIdcLowpass,   0.6666667f, 0.16666667f, 0.033333331f, 0.16666667f, L"%s kHz"},
};
const RowFaders kFaders(kRows, multitap::kRows, kOwnFaders);

// Every control shows its row's group (the tap plots are the page's own). The tempo plate steps
// one beat per minute per arrow step (the setter clamps at 20 and 300); the Fit switch is shown
// by every refresh.
const BindingRule<P> kRules[] = {
    {kIdcTempo, 0, nullptr, 1.0f, nullptr, kTempoNoMidi},
    {kIdcFitMode, kEveryRefresh},
    {kIdcOutput, kOutputSwitch},
};
const RowBindings kBindings(kRows, multitap::kRows, kRowGroups, kRules);
// clang-format on

} // namespace

// Help opens the plug-in's context (no popups per control).
const EditorLayout kMultiTapPageLayout = PageLayoutOf(kFrame, kPanels, kRows, kFaders);

const PageBindingTable<IMultiTapParams> kMultiTapPageBindings(kBindings);
