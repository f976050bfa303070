// The distortion's page as data: frame, panels, control rows, fader set-up and the faders bound to
// the parameter groups.
#include "distortion_page.h"
#include "row_faders.h"

namespace {

using P = IDistortionParams;
ZEPH_PAGE_GROUPS(P, B, ZEPH_DISTORTION_VIEW);

const EditorFrame kFrame = {SKIN_RED, {0, 0, 636, 284}, DLGB_HELP | DLGB_FILE | DLGB_AB, DLGO_MIDI};

const DlgPanel kPanels[] = {
    {{35, 4, 94, 257}, L"Input"},    {{97, 4, 162, 257}, L"Gain"},    {{165, 4, 470, 257}, L"Compressor"},
    {{473, 4, 538, 257}, L"Volume"}, {{541, 4, 600, 257}, L"Output"},
};

// clang-format off
const ControlLayout kRows[] = {
    // id              class             caption          left top  right bottom
    {kIdcInputMeter,   ZEPHCTRL_VUMETER, L"",             37,  25,  93,   232},
    {kIdcInputButton,  ZEPHCTRL_BUTTON,  L"",             37,  232, 93,   256},
    {kIdcGain,         ZEPHCTRL_FADER,   L"",             101, 28,  158,  253},
    {kIdcDistortion,   ZEPHCTRL_FADER,   L"Distortion",   169, 28,  226,  253},
    {kIdcZero,         ZEPHCTRL_FADER,   L"Zero",         229, 28,  286,  253},
    {kIdcAsymmetry,    ZEPHCTRL_FADER,   L"Asymetry",     289, 28,  346,  253},
    {kIdcClipback,     ZEPHCTRL_FADER,   L"Clipback",     349, 28,  406,  253},
    {kIdcSoftclip,     ZEPHCTRL_FADER,   L"Softclip",     409, 28,  466,  253},
    {kIdcVolume,       ZEPHCTRL_FADER,   L"",             477, 28,  534,  253},
    {kIdcOutputMeter,  ZEPHCTRL_VUMETER, L"",             543, 25,  599,  232},
    {kIdcOutputButton, ZEPHCTRL_BUTTON,  L"",             543, 232, 599,  256},
};
// clang-format on

// Every fader as its row gives it; the levels' 0.5 dB step is stored one float above 1/60.
const RowFaders kFaders(kRows, distortion::kRows, HalfDbStep::Above);

// Every fader shows its row's group.
const RowBindings kBindings(kRows, distortion::kRows, kRowGroups);

} // namespace

const EditorLayout kDistortionPageLayout = PageLayoutOf(kFrame, kPanels, kRows, kFaders);

const PageBindingTable<IDistortionParams> kDistortionPageBindings(kBindings);
