/*
 * EqParams is the equaliser's parameter object, built on one table that joins the parameter rows,
 * the plot handles placed inside the gain and frequency groups, the plot operations and the
 * factory presets. Reads take a snapshot of the current slot under the lock. Band-frequency text
 * uses each band's own mapping and the connected input's rate. The handles turn gain and frequency
 * into plot positions from 0 to 1 and back, and write through SetParam. GetSectionCount refreshes
 * the cached sections, and GetSectionCoefficients hands out addresses into that cache.
 */
#include "paramEq_params.h"

#include <array>
#include <cmath>
#include <iterator>
#include <cstring>

#include "descriptor.h"
#include "paramEq_interface.h"

namespace {

using E = EqParams;
using R = EqRows;

// ---- COM thunks of the plot operations ---------------------------------------------------------

const auto& kPlotExtras = kMethodSlots<&E::GetSectionCount, &E::GetSectionCoefficients>;
constexpr GroupExtras kHandles[] = {
    InGroup(R::kRowBandGain, kMethodSlots<&E::GetBandGainHandle, &E::SetBandGainHandle>, true),
    InGroup(R::kRowBandFrequency, kMethodSlots<&E::GetBandFrequencyHandle, &E::SetBandFrequencyHandle>,
            true)};
// Fails the build unless the interface's declared groups and plot operations match the rows, the
// handles and the count of extras given here.
static_assert(ParamViewServes<IEqParams>(eq::kRows, kHandles, std::size(kPlotExtras)),
              "the equaliser's view is its rows, handles and plot operations");

// The rows of paramEq_program.h with the plot handles inside their groups, before Format.
constexpr auto kHandledRows = RowsWithGroupExtras(eq::kRows, kHandles);
const ParamTable kTable = ParamTableOf(kHandledRows, kPlotExtras, kEqPresets);

bool validBand(int band) {
    return band >= 0 && band < eq::kBandCount;
}

// The plot spans 80 dB (+40 at the top) and 20 Hz .. 20 kHz logarithmically.
constexpr double kPlotRangeDb = 80.0;
constexpr double kPlotLowHz = 20.0;
constexpr double kPlotDecades = 3.0;

} // namespace

EqParams::EqParams() : DspEffect(kZephParamEQ, kTable) {}

double EqParams::knownRate() const {
    // A rate of 0 tells the band-frequency mapping that no cap applies.
    return inputFormat() ? inputSampleRate() : 0.0;
}

EqProgram EqParams::slotProgram() {
    EqProgram p;
    Lock lock(*this);
    // The whole 48-byte record is copied in one step, so every field comes from the same moment.
    std::memcpy(&p, currentSlot(), sizeof p);
    return p;
}

// ---- texts --------------------------------------------------------------------------------------

double EqParams::ParamDisplayValue(int row, int ch) {
    if (row == kRowBandFrequency && validBand(ch))
        return eq::BandFrequency(ch, slotProgram().bandFrequency[ch], knownRate());
    return EffectParams::ParamDisplayValue(row, ch);
}

HRESULT EqParams::FormatParam(int row, int ch, char* buffer) {
    if (row != kRowBandFrequency) return formatParamDefault(row, ch, buffer);
    if (!validBand(ch)) return E_INVALIDARG;
    if (!buffer) return E_POINTER;
    const double f = ParamDisplayValue(row, ch);
    // The precision falls as the value grows: 2.5 prints as "2.50", 440 as "440.0" and 1500 as
    // "1500".
    FormatDisplay(buffer, f < 10.0 ? "%1.2f" : f < 1000.0 ? "%3.1f" : "%4.0f", f);
    return S_OK;
}

HRESULT EqParams::ParseParam(int row, int ch, const char* text) {
    if (row != kRowBandFrequency) return parseParamDefault(row, ch, text);
    if (!validBand(ch)) return E_INVALIDARG;
    if (!text) return E_POINTER;
    double v;
    // Text that does not parse leaves the value unchanged and still reports success.
    if (!ParseNumber(text, &v)) return S_OK;
    return SetParam(kRowBandFrequency, ch, eq::BandFrequencyWord(ch, v));
}

// ---- plot handles -------------------------------------------------------------------------------

HRESULT EqParams::GetBandGainHandle(float* y, int band) {
    if (!validBand(band)) return E_INVALIDARG;
    if (!y) return E_POINTER;
    const EqProgram p = slotProgram();
    *y = static_cast<float>(0.5 + (eq::GainDb(p.gain) + eq::GainDb(p.bandGain[band])) / kPlotRangeDb);
    return S_OK;
}

HRESULT EqParams::SetBandGainHandle(float y, int band) {
    if (!validBand(band)) return E_INVALIDARG;
    // The master gain read under the lock with the store.
    Lock lock(*this);
    const double master = eq::GainDb(slotProgram().gain);
    const double db = (y - 0.5) * kPlotRangeDb - master;
    // This reverses the handle: y 0.75 with a 0 dB master gives 20 dB, and with a of 30 the word
    // is 20 / 30 + 0.5 ≈ 0.833.
    return SetParam(kRowBandGain, band, static_cast<float>(db / eq::kRows[kRowBandGain].a + 0.5));
}

HRESULT EqParams::GetBandFrequencyHandle(float* x, int band) {
    if (!validBand(band)) return E_INVALIDARG;
    if (!x) return E_POINTER;
    const double hz = ParamDisplayValue(kRowBandFrequency, band) * eq::BandFrequencyMapping(band).unitHz;
    *x = static_cast<float>(std::log10(hz / kPlotLowHz) / kPlotDecades);
    return S_OK;
}

HRESULT EqParams::SetBandFrequencyHandle(float x, int band) {
    if (!validBand(band)) return E_INVALIDARG;
    const eq::FrequencyMapping m = eq::BandFrequencyMapping(band);
    const double word =
        (kPlotDecades * x + std::log10(kPlotLowHz / (m.base * m.unitHz))) / std::log10(m.ratio);
    return SetParam(kRowBandFrequency, band, static_cast<float>(word));
}

// ---- the plot's design -------------------------------------------------------------------------

HRESULT EqParams::GetSectionCount(int* count) {
    if (!count) return E_POINTER;
    const EqSettings s = Derive(slotProgram(), inputSampleRate());
    // All four sections are copied, including unused ones, so any address from
    // GetSectionCoefficients points at defined coefficients.
    for (int k = 0; k < eq::kBandCount; ++k)
        m_plotSections[k] = s.sections[k];
    *count = s.sectionCount;
    return S_OK;
}

HRESULT EqParams::GetSectionCoefficients(const BiquadSection** dest, int section) {
    if (!dest) return E_POINTER;
    if (section < 0 || section >= eq::kBandCount) return E_INVALIDARG;
    *dest = &m_plotSections[section];
    return S_OK;
}
