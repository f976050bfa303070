// The second flanger's page as data: frame, panels, control rows, fader set-up and the controls
// bound to its parameter groups (no MIDI sends). No help popups: help opens the plug-in's context.
#include "fader_scale.h"
#include "flanger2_page.h"
#include "row_faders.h"

namespace {

using P = IAmbrotFlangerParams;
ZEPH_PAGE_GROUPS(P, C, ZEPH_FLANGER2_VIEW);

const EditorFrame kFrame = {
    SKIN_GREY, {0, 0, 632, 284}, DLGB_HELP | DLGB_FILE | DLGB_UNDO | DLGB_AB, DLGO_METER | DLGO_MIDI};

const DlgPanel kPanels[] = {
    kGainPanel,
    {{103, 4, 528, 257}, L"Flanger"},
    {{531, 4, 596, 257}, L"Mode"},
};

// clang-format off
const ControlLayout kRows[] = {
    // id            class               caption         left, top, right, bottom
    kGainLabelOverTitle,
    GainFaderRow(kIdcGain),
    {kIdcMix,        ZEPHCTRL_FADER,     L"&Mix",        107, 28,  164, 253},
    {kIdcSpeed,      ZEPHCTRL_FADER,     L"&Speed",      167, 28,  224, 253},
    {kIdcDelay,      ZEPHCTRL_FADER,     L"&Delay",      227, 28,  284, 253},
    {kIdcFeedback,   ZEPHCTRL_FADER,     L"&Feedback",   287, 28,  344, 253},
    {kIdcLowPass,    ZEPHCTRL_FADER,     L"&LowPass",    347, 28,  404, 253},
    {kIdcDistortion, ZEPHCTRL_FADER,     L"Dis&tortion", 407, 28,  464, 253},
    {kIdcPhase,      ZEPHCTRL_FADER,     L"&Phase",      467, 28,  524, 253},
    {kIdcOutput,     ZEPHCTRL_BUTTON,    L"&Output",     535, 28,  592, 68},
    {kIdcFxPhase,    ZEPHCTRL_BUTTON,    L"&Fx-Phase",   535, 72,  592, 112},
    {kIdcLfoShape,   ZEPHCTRL_BUTTONROW, L"&LFO-Shape",  535, 116, 592, 180},
};

// The low-pass 4 kHz by default.
const float kLowPassDefault = FaderPosition(flanger2::kRows[AmbrotFlangerRows::kRowLowPass], 4.0);

// The gain, the mix and the distortion as their rows give them.
const FaderSetup kOwnFaders[] = {
    // id            default      scale        small step    big step     format
    {kIdcSpeed,      2.0f / 3.0f, 1.0f / 6.0f, 1.0f / 30.0f, 1.0f / 6.0f, L"%s Hz"},
    {kIdcDelay,      0.4f,        0.2f,        0.04f,        0.2f,        L"%s ms"},
    {kIdcFeedback,   0.5f,        0.1f,        0.025f,       0.1f,        L"%s %%"},
    {kIdcLowPass,    kLowPassDefault, 1.0f / 6.0f, 1.0f / 30.0f, 1.0f / 6.0f, L"%s kHz"},
    {kIdcPhase,      0.5f,        1.0f / 6.0f, 1.0f / 36.0f, 1.0f / 6.0f, L"%s \u00B0"},
};
const RowFaders kFaders(kRows, flanger2::kRows, kOwnFaders);

const wchar_t* const kFxPhaseTexts[2] = {L"normal", L"invert"};
const wchar_t* const kShapeRows[2] = {L"Triangle", L"Sine"};
const ControlTexts kTexts[] = {
    {kIdcFxPhase,  ControlTextKind::Button, kFxPhaseTexts, 2},
    {kIdcLfoShape, ControlTextKind::Rows,   kShapeRows,    2},
};

// Every control shows its row's group. The Phase fader is enabled only while the output is stereo
// (the second channel's lead means nothing on one channel).
const BindingRule<P> kRules[] = {
    {kIdcPhase, kStereoOnly},
    {kIdcOutput, kOutputSwitch},
};
const RowBindings kBindings(kRows, flanger2::kRows, kRowGroups, kRules);
// clang-format on

} // namespace

const EditorLayout kAmbrotFlangerPageLayout = PageLayoutOf(kFrame, kPanels, kRows, kFaders).withTexts(kTexts);

const PageBindingTable<IAmbrotFlangerParams> kAmbrotFlangerPageBindings(kBindings);
