// The vocoder pages as data: frame, panels, control rows, fader set-up and the controls bound to
// the vocoder's parameter groups. The framework's meter column (ShowMeter) goes left of them.
#include "row_faders.h"
#include "vocoder_page.h"

const wchar_t* const kVocoderShapeRows[3] = {L"Saw", L"Triangle", L"Rect"};

namespace {

using P = IVocoderParams;
ZEPH_PAGE_GROUPS(P, C, ZEPH_VOCODER_VIEW);

const EditorFrame kFrame = {
    SKIN_GREY, {0, 0, 736, 284}, DLGB_HELP | DLGB_FILE | DLGB_UNDO | DLGB_AB, DLGO_METER | DLGO_MIDI};

// No control opens a popup of its own.
const HelpPopup kPopups[] = {{0, 0}};

// ---- page 1 -------------------------------------------------------------------------------------
const DlgPanel kPanels1[] = {
    kGainPanel,
    {{103, 4, 348, 257}, L"Mixer"},
    {{351, 4, 476, 257}, L"Synthese"},
};

// clang-format off
const ControlLayout kRows1[] = {
    // id                 class               caption       left top right bottom
    kGainLabelOverTitle,
    GainFaderRow(kIdcGain),
    {kIdcDryLevel,         ZEPHCTRL_FADER,     L"Analyse",   107, 28, 164, 253},
    {kIdcCarrierLevel,     ZEPHCTRL_FADER,     L"Synthese",  167, 28, 224, 253},
    {kIdcVocodedLevel,     ZEPHCTRL_FADER,     L"Vocoder",   227, 28, 284, 253},
    {kIdcUnvoicedLevel,    ZEPHCTRL_FADER,     L"Unvoiced",  287, 28, 344, 253},
    {kIdcCarrierFrequency, ZEPHCTRL_FADER,     L"Frequenz",  355, 28, 412, 253},
    {kIdcCarrierShape,     ZEPHCTRL_BUTTONROW, L"Shape",     415, 28, 472, 116},
};

// clang-format on

// The gain and the levels as their rows give them; the gain's 0.5 dB step is stored one float
// above 1/60.
const FaderSetup kFrequencyFader[] = {
    {kIdcCarrierFrequency, 0.6666667f, 0.1666667f, 0.03333333f, 0.1666667f, L"%s Hz"}};
const RowFaders kFaders1(kRows1, vocoder::kRows, kFrequencyFader, HalfDbStep::Above);

const ControlTexts kTexts1[] = {{kIdcCarrierShape, ControlTextKind::Rows, kVocoderShapeRows, 3}};

// Every control shows its row's group.
const RowBindings kBindings1(kRows1, vocoder::kRows, kRowGroups);

// ---- page 2: one fader per band, without set-up rows (no unit) ---------------------------------
const DlgPanel kPanels2[] = {{{35, 4, 700, 257}, L"B\u00e4nder"}};

#define VOCODER_BAND_ROW(b, caption)                                                                         \
    { kIdcBand0 + (b), ZEPHCTRL_FADER, caption, 39 + 60 * (b), 28, 96 + 60 * (b), 253 }
// clang-format off
const ControlLayout kRows2[] = {
    VOCODER_BAND_ROW(0, L"100 Hz"),  VOCODER_BAND_ROW(1, L"225 Hz"),  VOCODER_BAND_ROW(2, L"330 Hz"),
    VOCODER_BAND_ROW(3, L"470 Hz"),  VOCODER_BAND_ROW(4, L"700 Hz"),  VOCODER_BAND_ROW(5, L"1 kHz"),
    VOCODER_BAND_ROW(6, L"1,5 kHz"), VOCODER_BAND_ROW(7, L"2,3 kHz"), VOCODER_BAND_ROW(8, L"3,3 kHz"),
    VOCODER_BAND_ROW(9, L"4,7 kHz"), VOCODER_BAND_ROW(10, L"9 kHz"),
};
// clang-format on
#undef VOCODER_BAND_ROW

// Band b's fader shows band b's level.
const RowBindings kBindings2(kRows2, vocoder::kRows, kRowGroups);
static_assert(sizeof(kRows2) / sizeof(kRows2[0]) == vocoder::kBandCount, "one fader per band");

} // namespace

const EditorLayout kVocoderPage1Layout =
    PageLayoutOf(kFrame, kPanels1, kRows1, kFaders1).withPopups(kPopups).withTexts(kTexts1);
const EditorLayout kVocoderPage2Layout = PageLayoutOf(kFrame, kPanels2, kRows2).withPopups(kPopups);

const PageBindingTable<IVocoderParams> kVocoderPage1Bindings(kBindings1);
const PageBindingTable<IVocoderParams> kVocoderPage2Bindings(kBindings2);
