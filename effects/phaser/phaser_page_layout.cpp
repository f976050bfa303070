// The phaser page as data: frame, panels, control rows, fader set-up and the controls bound to
// the phaser's parameter groups. No help popups: help opens the page's context.
#include "phaser_page.h"
#include "row_faders.h"

namespace {

using P = IPhaserParams;
ZEPH_PAGE_GROUPS(P, A, ZEPH_PHASER_VIEW);

const EditorFrame kFrame = {
    SKIN_AZURE, {0, 0, 692, 284}, DLGB_HELP | DLGB_FILE | DLGB_AB, DLGO_METER | DLGO_MIDI};

const DlgPanel kPanels[] = {
    kGainPanel,
    {{103, 4, 348, 257}, L"Phaser"},
    {{351, 4, 656, 257}, L"LFO"},
};

const ControlLayout kRows[] = {
    kGainLabelOverFader,
    GainFaderRow(kIdcGain),
    {kIdcMix, ZEPHCTRL_FADER, L"&Mix", 107, 28, 164, 253},
    {kIdcFrequency, ZEPHCTRL_FADER, L"&Frequency", 167, 28, 224, 253},
    {kIdcNotch, ZEPHCTRL_FADER, L"&Notch", 227, 28, 284, 253},
    {kIdcStages, ZEPHCTRL_BUTTONROW, L"&Stages", 287, 28, 344, 236},
    {kIdcSpeed, ZEPHCTRL_FADER, L"S&peed", 355, 28, 412, 253},
    {kIdcFreqInt, ZEPHCTRL_FADER, L"F&req. Int", 415, 28, 472, 253},
    {kIdcNotchInt, ZEPHCTRL_FADER, L"No&tch Int", 475, 28, 532, 253},
    {kIdcPhase, ZEPHCTRL_FADER, L"&Phase", 535, 28, 592, 253},
    {kIdcOutput, ZEPHCTRL_BUTTON, L"&Output", 595, 28, 652, 68},
    {kIdcShape, ZEPHCTRL_BUTTONROW, L"S&hape", 595, 72, 652, 160},
};

const FaderSetup kOwnFaders[] = {
    {kIdcFrequency, 0.5f, 0.125f, 0.025f, 0.125f, L"%s Hz"},
    {kIdcSpeed, 1.0f / 3.0f, 1.0f / 6.0f, 1.0f / 30.0f, 1.0f / 6.0f, L"%s Hz"},
    {kIdcPhase, 0.5f, 1.0f / 6.0f, 1.0f / 36.0f, 1.0f / 6.0f, L"%s \u00B0"},
};
// The level and percentage faders as their rows give them; the gain's 0.5 dB step is stored one
// float above 1/60.
const RowFaders kFaders(kRows, phaser::kRows, kOwnFaders, HalfDbStep::Above);

// The invisible mnemonic label lies over the gain fader it names.
const ControlOverlap kOverlaps[] = {{-1, kIdcGain}};

const wchar_t* const kStageTexts[8] = {L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8"};
const wchar_t* const kShapeTexts[3] = {L"Saw", L"Triangle", L"Sine"};
const ControlTexts kTexts[] = {
    {kIdcStages, ControlTextKind::Rows, kStageTexts, 8},
    {kIdcShape, ControlTextKind::Rows, kShapeTexts, 3},
};

// Every control shows its row's group. The Phase fader is enabled only while the output is stereo
// (the switch on or a stereo input).
const BindingRule<P> kRules[] = {
    {kIdcPhase, kStereoOnly},
    {kIdcOutput, kOutputSwitch},
};
const RowBindings kBindings(kRows, phaser::kRows, kRowGroups, kRules);

} // namespace

const EditorLayout kPhaserPageLayout =
    PageLayoutOf(kFrame, kPanels, kRows, kFaders).withOverlaps(kOverlaps).withTexts(kTexts);

const PageBindingTable<IPhaserParams> kPhaserPageBindings(kBindings);
