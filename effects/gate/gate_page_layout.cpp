// The noise gate's page as data: frame, panels, control rows, fader set-up with the time faders'
// marks, help popups, the Pre-Filter row's texts and the faders bound to the parameter groups.
#include "fader_scale.h"
#include "gate_page.h"
#include "gate_program.h"
#include "row_faders.h"

namespace {

using P = IGateParams;
ZEPH_PAGE_GROUPS(P, B, ZEPH_GATE_VIEW);

const EditorFrame kFrame = {SKIN_AZURE, {0, 0, 832, 284}, DLGB_HELP | DLGB_FILE | DLGB_AB, DLGO_MIDI};

// Each parameter's fader opens its own popup (help base + 2 + its row); every other control the
// page's.
const HelpPopupRule kPopups = {2, gate::kRows, GateRows::kRowCount, 0, 0};

// clang-format off

const DlgPanel kPanels[] = {
    {{35, 4, 94, 257}, L"Input"},
    {{97, 4, 162, 257}, L"Gain"},
    {{165, 4, 290, 257}, L"Pre-Filter"},
    {{293, 4, 418, 257}, L"Gate"},
    {{421, 4, 666, 257}, L"Envelope"},
    {{669, 4, 734, 257}, L"Volume"},
    {{737, 4, 796, 257}, L"Output"},
};

const ControlLayout kRows[] = {
    // id              class               caption  left top  right bottom
    {kIdcInputMeter,   ZEPHCTRL_VUMETER,   L"",     37,  25,  93,   232},
    {kIdcInputReset,   ZEPHCTRL_BUTTON,    L"",     37,  232, 93,   256},
    {kIdcGain,         ZEPHCTRL_FADER,     L"",     101, 28,  158,  253},
    {kIdcFilterType,   ZEPHCTRL_BUTTONROW, L"",     169, 28,  226,  100},
    {kIdcFilterQ,      ZEPHCTRL_FADER,     L"Q",    169, 104, 226,  253},
    {kIdcFilterFreq,   ZEPHCTRL_FADER,     L"Freq", 229, 28,  286,  253},
    {kIdcOpen,         ZEPHCTRL_FADER,     L"Open", 297, 28,  354,  253},
    {kIdcClose,        ZEPHCTRL_FADER,     L"Close", 357, 28, 414,  253},
    {kIdcAttackLight,  ZEPHCTRL_LED,       L"A",    425, 28,  482,  52},
    {kIdcAttack,       ZEPHCTRL_FADER,     L"",     425, 56,  482,  253},
    {kIdcDecayLight,   ZEPHCTRL_LED,       L"D",    485, 28,  542,  52},
    {kIdcDecay,        ZEPHCTRL_FADER,     L"",     485, 56,  542,  253},
    {kIdcSustainLight, ZEPHCTRL_LED,       L"S",    545, 28,  602,  52},
    {kIdcSustain,      ZEPHCTRL_FADER,     L"",     545, 52,  602,  253},
    {kIdcReleaseLight, ZEPHCTRL_LED,       L"R",    605, 28,  662,  52},
    {kIdcRelease,      ZEPHCTRL_FADER,     L"",     605, 52,  662,  253},
    {kIdcVolume,       ZEPHCTRL_FADER,     L"",     673, 28,  730,  253},
    {kIdcOutputMeter,  ZEPHCTRL_VUMETER,   L"",     739, 25,  795,  232},
    {kIdcOutputReset,  ZEPHCTRL_BUTTON,    L"",     739, 232, 795,  256},
};

// Attack 5 ms by default. The time faders carry marks at 1, 2 and 5 of each decade of their rows
// (Attack 0.1 .. 1000 ms, Decay 10 .. 1000 ms, Release 0.5 .. 5000 ms).
const ParamRow* const kAttackRow = &gate::kRows[GateRows::kRowAttack];
const ParamRow* const kDecayRow = &gate::kRows[GateRows::kRowDecay];
const ParamRow* const kReleaseRow = &gate::kRows[GateRows::kRowRelease];
const float kAttackDefault = FaderPosition(*kAttackRow, 5.0);

const FaderSetup kOwnFaders[] = {
    // id            default     scale        small         big          unit      marks
    {kIdcFilterQ,    0.5f,       1.0f / 6.0f, 1.0f / 60.0f, 1.0f / 6.0f, L"%s"},
    {kIdcFilterFreq, 0.5f,       1.0f / 6.0f, 1.0f / 60.0f, 1.0f / 6.0f, L"%s Hz"},
    {kIdcOpen,       0.5f,       1.0f / 6.0f, 1.0f / 60.0f, 1.0f / 6.0f, L"-%s dB"},
    {kIdcClose,      0.5f,       1.0f / 6.0f, 1.0f / 60.0f, 1.0f / 6.0f, L"-%s dB"},
    {kIdcAttack,     kAttackDefault, 0.125f,   0.025f,       0.125f,      L"%s ms", kAttackRow},
    {kIdcDecay,      0.5f,       0.25f,       0.05f,        0.25f,       L"%s ms", kDecayRow},
    {kIdcRelease,    0.5f,       0.125f,      0.025f,       0.125f,      L"%s ms", kReleaseRow},
};
// The gain, the sustain and the volume as their rows give them.
const RowFaders kFaders(kRows, gate::kRows, kOwnFaders);

const wchar_t* const kFilterRows[3] = {L"Off", L"LP", L"BP"};
const ControlTexts kTexts[] = {{kIdcFilterType, ControlTextKind::Rows, kFilterRows, 3}};

// Close is shown by Open's refresh too: moving Open moves Close.
const int kWithOpen[] = {kIdcOpen, 0};

// Every fader shows its row's group; Close also with Open's refresh.
const BindingRule<P> kRules[] = {{kIdcClose, 0, kWithOpen}};
const RowBindings kBindings(kRows, gate::kRows, kRowGroups, kRules);
// clang-format on

} // namespace

const EditorLayout kGatePageLayout =
    PageLayoutOf(kFrame, kPanels, kRows, kFaders).withPopupRule(kPopups).withTexts(kTexts);

const PageBindingTable<IGateParams> kGatePageBindings(kBindings);
