// The reverb page as data: frame, panels, control rows, fader set-up and the controls bound to the
// reverb's parameter groups. No help popups: help opens the plug-in's context.
#include "reverb_page.h"
#include "row_faders.h"

namespace {

using P = IReverbParams;
ZEPH_PAGE_GROUPS(P, A, ZEPH_REVERB_VIEW);

const EditorFrame kFrame = {
    SKIN_AZURE, {0, 0, 504, 284}, DLGB_HELP | DLGB_FILE | DLGB_AB, DLGO_METER | DLGO_MIDI};

const DlgPanel kPanels[] = {
    kGainPanel,
    {{103, 4, 468, 257}, L"Reverb"},
};

const ControlLayout kRows[] = {
    kGainLabelOverFader,
    GainFaderRow(kIdcGain),
    {kIdcMix, ZEPHCTRL_FADER, L"&Mix", 107, 28, 164, 253},
    {kIdcOutput, ZEPHCTRL_BUTTON, L"&Output", 167, 28, 224, 68},
    {kIdcType, ZEPHCTRL_BUTTONROW, L"Ty&pe", 167, 72, 224, 232},
    {kIdcTime, ZEPHCTRL_FADER, L"&Time", 227, 28, 284, 253},
    {kIdcDiffusion, ZEPHCTRL_FADER, L"Di&ffusion", 287, 28, 344, 253},
    {kIdcColor, ZEPHCTRL_FADER, L"&Color", 347, 28, 404, 253},
    {kIdcDamp, ZEPHCTRL_FADER, L"&Damp", 407, 28, 464, 253},
};

// Time steps: 100 ms small, 500 ms big and between scale lines; the default is 1000 ms.
constexpr float kTime1000Ms = 0.18367347f;
constexpr float kTime500Ms = 0.10204082f;
constexpr float kTime100Ms = 0.020408159f;

// The other faders as their rows give them.
const FaderSetup kTimeFader[] = {{kIdcTime, kTime1000Ms, kTime500Ms, kTime100Ms, kTime500Ms, L"%s ms"}};
const RowFaders kFaders(kRows, reverb::kRows, kTimeFader);

// The invisible mnemonic label lies over the gain fader it names.
const ControlOverlap kOverlaps[] = {{-1, kIdcGain}};

const wchar_t* const kRoomNames[6] = {L"Plate", L"Room 1", L"Room 2", L"Club", L"Hall 1", L"Hall 2"};
const ControlTexts kTexts[] = {{kIdcType, ControlTextKind::Rows, kRoomNames, 6}};

// Every control shows its row's group.
const BindingRule<P> kRules[] = {{kIdcOutput, kOutputSwitch}};
const RowBindings kBindings(kRows, reverb::kRows, kRowGroups, kRules);

} // namespace

const EditorLayout kReverbPageLayout =
    PageLayoutOf(kFrame, kPanels, kRows, kFaders).withOverlaps(kOverlaps).withTexts(kTexts);

const PageBindingTable<IReverbParams> kReverbPageBindings(kBindings);
