// The distortion's page as data: frame, panels, control rows, fader set-up and the faders bound to
// the parameter groups.
#include "distortion_page.h"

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

const FaderSetup kFaders[] = {
    // id            default scale  small         big   unit
    {kIdcGain,       0.5f,   0.1f,  0.016666669f, 0.1f, L"%s dB"},
    {kIdcDistortion, 0.5f,   0.1f,  0.02f,        0.1f, L"%s %%"},
    {kIdcZero,       0.5f,   0.1f,  0.02f,        0.1f, L"%s %%"},
    {kIdcAsymmetry,  0.5f,   0.1f,  0.02f,        0.1f, L"%s %%"},
    {kIdcClipback,   0.5f,   0.1f,  0.02f,        0.1f, L"%s %%"},
    {kIdcSoftclip,   0.5f,   0.1f,  0.02f,        0.1f, L"%s %%"},
    {kIdcVolume,     0.5f,   0.1f,  0.016666669f, 0.1f, L"%s dB"},
};

// Every fader shows its row's group.
const RowBindings kBindings(kRows, distortion::kRows, kRowGroups);
// clang-format on

} // namespace

const EditorLayout kDistortionPageLayout = PageLayoutOf(kFrame, kPanels, kRows, kFaders);

const PageBindingTable<IDistortionParams> kDistortionPageBindings(kBindings);
