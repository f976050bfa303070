// The chorus page as data: frame, panels, control rows, fader set-up, the Voices row's texts and
// the controls bound to the chorus's parameter groups. No help popups: help opens the plug-in's context.
#include "chorus_page.h"
#include "fader_scale.h"
#include "row_faders.h"

namespace {

using P = IChorusParams;
ZEPH_PAGE_GROUPS(P, A, ZEPH_CHORUS_VIEW);

const EditorFrame kFrame = {
    SKIN_AZURE, {0, 0, 512, 284}, DLGB_HELP | DLGB_FILE | DLGB_AB, DLGO_METER | DLGO_MIDI};

const DlgPanel kPanels[] = {
    kGainPanel,
    {{103, 4, 408, 257}, L"Chorus"},
    {{411, 4, 476, 257}, L"Mode"},
};

// The Output button comes before the Voices row.
const ControlLayout kRows[] = {
    kGainLabelOverTitle,
    GainFaderRow(kIdcGain),
    {kIdcMix, ZEPHCTRL_FADER, L"&Mix", 107, 28, 164, 253},
    {kIdcSpeed, ZEPHCTRL_FADER, L"&Speed", 167, 28, 224, 253},
    {kIdcDepth, ZEPHCTRL_FADER, L"D&epth", 227, 28, 284, 253},
    {kIdcDelay, ZEPHCTRL_FADER, L"&Delay", 287, 28, 344, 253},
    {kIdcWidth, ZEPHCTRL_FADER, L"&Width", 347, 28, 404, 253},
    {kIdcOutput, ZEPHCTRL_BUTTON, L"&Output", 415, 28, 472, 68},
    {kIdcVoices, ZEPHCTRL_BUTTONROW, L"&Voices", 415, 72, 472, 184},
};

// Speed 0.25 Hz and Delay 100 ms by default; Delay's scale lines every 20 ms, steps of 2 and
// 10 ms.
const float kSpeedDefault = FaderPosition(chorus::kRows[ChorusRows::kRowSpeed], 0.25);
const float kDelayDefault = FaderPosition(chorus::kRows[ChorusRows::kRowDelay], 100.0);
const FaderSetup kOwnFaders[] = {
    {kIdcSpeed, kSpeedDefault, 1.0f / 6.0f, 1.0f / 30.0f, 1.0f / 6.0f, L"%s Hz"},
    {kIdcDelay, kDelayDefault, 2.0f / 19.0f, 1.0f / 95.0f, 1.0f / 19.0f, L"%s ms"},
};
// The level and percentage faders as their rows give them.
const RowFaders kFaders(kRows, chorus::kRows, kOwnFaders);

const wchar_t* const kVoiceRows[4] = {L"1", L"2", L"3", L"4"};
const ControlTexts kTexts[] = {{kIdcVoices, ControlTextKind::Rows, kVoiceRows, 4}};

// Every control shows its row's group. The Width fader is enabled only while the output is stereo
// (the channels' lead and the panning mean nothing on one channel).
const BindingRule<P> kRules[] = {
    {kIdcWidth, kStereoOnly},
    {kIdcOutput, kOutputSwitch},
};
const RowBindings kBindings(kRows, chorus::kRows, kRowGroups, kRules);

} // namespace

const EditorLayout kChorusPageLayout = PageLayoutOf(kFrame, kPanels, kRows, kFaders).withTexts(kTexts);

const PageBindingTable<IChorusParams> kChorusPageBindings(kBindings);
