// The compressor pages as data: frame, panels, control rows, fader set-up with the time faders'
// marks and the faders bound to the compressor's parameter groups.
#include "compressor_page.h"
#include "compressor_program.h"
#include "fader_scale.h"
#include "row_faders.h"

namespace {

using P = ICompressorParams;
ZEPH_PAGE_GROUPS(P, B, ZEPH_COMPRESSOR_VIEW);

// Meter-less: no framework meter row, no meter group in the settings dialog.
const EditorFrame kFrame = {SKIN_AZURE, {0, 0, 682, 284}, DLGB_HELP | DLGB_FILE | DLGB_AB, DLGO_MIDI};

// The Threshold's 0.5 dB step: 1/60 stored as 0x3C88888A, one step above the nearest float.
constexpr float kDbSmallStep = 0.0166666694f;

// Attack 5 ms by default. The time faders carry marks at 1, 2 and 5 of each decade of their rows
// (Attack 0.1 .. 1000 ms, Release 0.5 .. 5000 ms), on both pages.
const ParamRow* const kAttackRow = &compressor::kRows[CompressorRows::kRowAttack];
const ParamRow* const kReleaseRow = &compressor::kRows[CompressorRows::kRowRelease];
const float kAttackDefault = FaderPosition(*kAttackRow, 5.0);
// Ratio 1:4 by default.
const float kRatioDefault = FaderPosition(compressor::kRows[CompressorRows::kRowRatio], 4.0);

// clang-format off
const FaderSetup kOwnFaders[] = {
    // id           default         scale        small         big          format
    {kIdcThreshold, 0.5f,           0.16666666f, kDbSmallStep, 0.16666667f, L"-%s dB"},
    {kIdcRatio,     kRatioDefault,  0.2f,        0.04f,        0.2f,        L"1:%s"},
    {kIdcAttack,    kAttackDefault, 0.125f,      0.025f,       0.125f,      L"%s ms", kAttackRow},
    {kIdcRelease,   0.5f,           0.125f,      0.025f,       0.125f,      L"%s ms", kReleaseRow},
};
// clang-format on

// The Threshold's depth is limited by the Gain.
const int kThresholdFollows[] = {kIdcGain, 0};

// ---- page 1 -------------------------------------------------------------------------------------
const DlgPanel kPanels1[] = {
    {{35, 4, 94, 257}, L"Input"},  {{97, 4, 162, 257}, L"&Gain"},    {{165, 4, 470, 257}, L"Compressor"},
    {{473, 4, 516, 257}, L"Red."}, {{519, 4, 584, 257}, L"&Volume"}, {{587, 4, 646, 257}, L"Output"},
};

// clang-format off
const ControlLayout kRows1[] = {
    // id             class                       caption         left top  right bottom
    {kIdcInputMeter,  ZEPHCTRL_VUMETER,    L"",            37,  25,  93,  232},
    {kIdcInputReset,  ZEPHCTRL_BUTTON,     L"",            37,  232, 93,  256},
    {-1,              L"STATIC",           L"&Gain:",      101, 4,   158, 28},
    {kIdcGain,        ZEPHCTRL_FADER,      L"",            101, 28,  158, 253},
    {kIdcThreshold,   ZEPHCTRL_FADER,      L"&Threshold",  169, 28,  226, 253},
    {kIdcRatio,       ZEPHCTRL_FADER,      L"&Ratio",      229, 28,  286, 253},
    {kIdcSoftness,    ZEPHCTRL_FADER,      L"&Softness",   289, 28,  346, 253},
    {kIdcAttack,      ZEPHCTRL_FADER,      L"&Attack",     349, 28,  406, 253},
    {kIdcRelease,     ZEPHCTRL_FADER,      L"&Release",    409, 28,  466, 253},
    {kIdcReduction,   ZEPHCTRL_REDUCMETER, L"",            475, 25,  515, 256},
    {-1,              L"STATIC",           L"&Volume:",    477, 4,   534, 28},
    {kIdcVolume,      ZEPHCTRL_FADER,      L"",            523, 28,  580, 253},
    {kIdcOutputMeter, ZEPHCTRL_VUMETER,    L"",            589, 25,  645, 232},
    {kIdcOutputReset, ZEPHCTRL_BUTTON,     L"",            589, 232, 645, 256},
};
// clang-format on

// The levels and the softness as their rows give them (the softness also on page 2); the levels'
// 0.5 dB step is stored one float above 1/60.
const RowFaders kFaders1(kRows1, compressor::kRows, kOwnFaders, HalfDbStep::Above);

// The invisible "&Volume:" label reaches over the top of the reduction meter.
const ControlOverlap kOverlaps1[] = {{-1, kIdcReduction}};

// Every fader shows its row's group; the Threshold also with the Gain's refresh.
const BindingRule<P> kRules1[] = {{kIdcThreshold, 0, kThresholdFollows}};
const RowBindings kBindings1(kRows1, compressor::kRows, kRowGroups, kRules1);

// ---- page 2 -------------------------------------------------------------------------------------
const DlgPanel kPanels2[] = {
    {{35, 4, 94, 257}, L"Input"},  {{97, 4, 350, 257}, L""},        {{353, 4, 538, 257}, L"Compressor"},
    {{541, 4, 584, 257}, L"Red."}, {{587, 4, 646, 257}, L"Output"},
};

// clang-format off
const ControlLayout kRows2[] = {
    // id             class                       caption        left top  right bottom
    {kIdcInputMeter,  ZEPHCTRL_VUMETER,    L"",           37,  25,  93,  232},
    {kIdcInputReset,  ZEPHCTRL_BUTTON,     L"",           37,  232, 93,  256},
    {kIdcPlot,        ZEPHCTRL_GRAPHPLOT,  L"",           99,  6,   349, 256},
    {kIdcSoftness,    ZEPHCTRL_FADER,      L"&Softness",  357, 28,  414, 253},
    {kIdcAttack,      ZEPHCTRL_FADER,      L"&Attack",    417, 28,  474, 253},
    {kIdcRelease,     ZEPHCTRL_FADER,      L"&Release",   477, 28,  534, 253},
    {kIdcReduction,   ZEPHCTRL_REDUCMETER, L"",           543, 25,  583, 256},
    {kIdcOutputMeter, ZEPHCTRL_VUMETER,    L"",           589, 25,  645, 232},
    {kIdcOutputReset, ZEPHCTRL_BUTTON,     L"",           589, 232, 645, 256},
};
// clang-format on

const RowFaders kFaders2(kRows2, compressor::kRows, kOwnFaders);

// Page 1's parameters that move the plot's handles.
const int kForeign2[] = {kIdcGain, kIdcThreshold, kIdcRatio, kIdcVolume};

// Every fader shows its row's group.
const RowBindings kBindings2(kRows2, compressor::kRows, kRowGroups);

} // namespace

const EditorLayout kCompressorPage1Layout =
    PageLayoutOf(kFrame, kPanels1, kRows1, kFaders1).withOverlaps(kOverlaps1);

const EditorLayout kCompressorPage2Layout =
    PageLayoutOf(kFrame, kPanels2, kRows2, kFaders2).withForeignIds(kForeign2);

const PageBindingTable<ICompressorParams> kCompressorPage1Bindings(kBindings1);
const PageBindingTable<ICompressorParams> kCompressorPage2Bindings(kBindings2);
