// The flanger page as data: frame, panels, control rows, fader set-up and the controls bound to
// the flanger's parameter groups. No help popups: help opens the plug-in's context.
#include "flanger_page.h"
#include "row_faders.h"

namespace {

using P = IFlangerParams;
ZEPH_PAGE_GROUPS(P, A, ZEPH_FLANGER_VIEW);

const EditorFrame kFrame = {
    SKIN_AZURE, {0, 0, 512, 284}, DLGB_HELP | DLGB_FILE | DLGB_AB, DLGO_METER | DLGO_MIDI};

const DlgPanel kPanels[] = {
    kGainPanel,
    {{103, 4, 408, 257}, L"Flanger"},
    {{411, 4, 476, 257}, L"Mode"},
};

const ControlLayout kRows[] = {
    kGainLabelOverTitle,
    GainFaderRow(kIdcGain),
    {kIdcMix, ZEPHCTRL_FADER, L"&Mix", 107, 28, 164, 253},
    {kIdcSpeed, ZEPHCTRL_FADER, L"&Speed", 167, 28, 224, 253},
    {kIdcDelay, ZEPHCTRL_FADER, L"&Delay", 227, 28, 284, 253},
    {kIdcFeedback, ZEPHCTRL_FADER, L"&Feedback", 287, 28, 344, 253},
    {kIdcPhase, ZEPHCTRL_FADER, L"&Phase", 347, 28, 404, 253},
    {kIdcOutput, ZEPHCTRL_BUTTON, L"&Output", 415, 28, 472, 68},
    {kIdcFxPhase, ZEPHCTRL_BUTTON, L"&Fx-Phase", 415, 72, 472, 112},
    {kIdcLfoShape, ZEPHCTRL_BUTTONROW, L"&LFO-Shape", 415, 116, 472, 180},
};

// The gain and the mix as their rows give them.
const FaderSetup kOwnFaders[] = {
    {kIdcSpeed, 2.0f / 3.0f, 1.0f / 6.0f, 1.0f / 30.0f, 1.0f / 6.0f, L"%s Hz"},
    {kIdcDelay, 0.4f, 0.2f, 0.04f, 0.2f, L"%s ms"},
    {kIdcFeedback, 0.5f, 0.1f, 0.025f, 0.1f, L"%s %%"},
    {kIdcPhase, 0.5f, 1.0f / 6.0f, 1.0f / 36.0f, 1.0f / 6.0f, L"%s \u00B0"},
};
const RowFaders kFaders(kRows, flanger::kRows, kOwnFaders);

const wchar_t* const kFxPhaseTexts[2] = {L"normal", L"invert"};
const wchar_t* const kShapeRows[2] = {L"Triangle", L"Sine"};
const ControlTexts kTexts[] = {
    {kIdcFxPhase, ControlTextKind::Button, kFxPhaseTexts, 2},
    {kIdcLfoShape, ControlTextKind::Rows, kShapeRows, 2},
};

// Every control shows its row's group. The Phase fader is enabled only while the output is stereo
// (the second channel's lead means nothing on one channel).
const BindingRule<P> kRules[] = {
    {kIdcPhase, kStereoOnly},
    {kIdcOutput, kOutputSwitch},
};
const RowBindings kBindings(kRows, flanger::kRows, kRowGroups, kRules);

} // namespace

const EditorLayout kFlangerPageLayout = PageLayoutOf(kFrame, kPanels, kRows, kFaders).withTexts(kTexts);

const PageBindingTable<IFlangerParams> kFlangerPageBindings(kBindings);
