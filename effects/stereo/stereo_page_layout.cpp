// The stereo processor's page as data: frame, panels, control rows, fader set-up, help popups and
// the faders bound to the parameter groups.
#include "stereo_page.h"
#include "row_faders.h"
#include "stereo_program.h"

namespace {

using P = IStereoParams;
ZEPH_PAGE_GROUPS(P, A, ZEPH_STEREO_VIEW);

const EditorFrame kFrame = {
    SKIN_AZURE, {0, 0, 384, 284}, DLGB_HELP | DLGB_FILE | DLGB_AB, DLGO_METER | DLGO_MIDI};

// Each fader opens its own popup: help base + 2 + its row.
const HelpPopupRule kPopups = {2, stereo::kRows, StereoRows::kRowCount, 0, 0};

const DlgPanel kPanels[] = {
    kGainPanel,
    {{103, 4, 348, 257}, L"Stereo"},
};

const ControlLayout kRows[] = {
    kGainLabelOverFader,
    GainFaderRow(kIdcGain),
    {kIdcMix, ZEPHCTRL_FADER, L"&Mix", 107, 28, 164, 253},
    {kIdcPhase, ZEPHCTRL_FADER, L"&Phase", 167, 28, 224, 253},
    {kIdcSpatial, ZEPHCTRL_FADER, L"&Spatial", 227, 28, 284, 253},
    {kIdcLowFreq, ZEPHCTRL_FADER, L"&Low Freq.", 287, 28, 344, 253},
};

// The gain and the mix as their rows give them.
const FaderSetup kOwnFaders[] = {
    {kIdcPhase, 0.5f, 0.25f, 0.05f, 0.25f, L"%s ms"},
    {kIdcSpatial, 0.5f, 1.0f / 6.0f, 1.0f / 30.0f, 1.0f / 6.0f, L"%s ms"},
    {kIdcLowFreq, 0.5f, 0.125f, 0.05f, 0.125f, L"%s Hz"},
};
const RowFaders kFaders(kRows, stereo::kRows, kOwnFaders);

// The invisible mnemonic label lies over the gain fader it names.
const ControlOverlap kOverlaps[] = {{-1, kIdcGain}};

// Every fader shows its row's group.
const RowBindings kBindings(kRows, stereo::kRows, kRowGroups);

} // namespace

const EditorLayout kStereoPageLayout =
    PageLayoutOf(kFrame, kPanels, kRows, kFaders).withOverlaps(kOverlaps).withPopupRule(kPopups);

const PageBindingTable<IStereoParams> kStereoPageBindings(kBindings);
