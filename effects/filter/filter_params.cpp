/*
 * Implements the filter's parameter object: a table of the rows with plot handles placed in their
 * groups, the plot operations and the factory presets, plus frequency and Q values and texts that
 * depend on mode and input rate. The plot handles map between plot coordinates and parameter
 * words, and every setter stores through SetParam. Getters work on a copy of the current slot
 * taken under the lock by slotProgram. GetSectionCount designs the sections and dry gain into
 * members that GetSectionCoefficients and GetDryGain only hand out, so it has to run first to
 * refresh them.
 */
#include "filter_params.h"

#include <array>
#include <cmath>
#include <iterator>
#include <cstring>

#include "descriptor.h"
#include "filter_interface.h"

namespace {

using F = FilterParams;
using R = FilterRows;

// Recovers the parameter object from the interface pointer that the COM thunks receive.
FilterParams* self(void* face) {
    return static_cast<FilterParams*>(EffectParams::FromInterface(face));
}

// ---- COM thunks of the plot operations ---------------------------------------------------------
HRESULT STDMETHODCALLTYPE getLowerEdgeHandle(void* f, float* x) {
    return self(f)->GetEdgeHandle(x, false);
}
HRESULT STDMETHODCALLTYPE getUpperEdgeHandle(void* f, float* x) {
    return self(f)->GetEdgeHandle(x, true);
}

// Both edges set the Q alike.
const void* const kQExtras[] = {MethodSlot<&F::GetQHandle>(), MethodSlot<&F::SetQHandle>(),
                                ComSlot(&getLowerEdgeHandle), MethodSlot<&F::SetEdgeHandle>(),
                                ComSlot(&getUpperEdgeHandle), MethodSlot<&F::SetEdgeHandle>()};

// The plot operations follow the handles in the view's slot order.
const auto& kPlotExtras =
    kMethodSlots<&F::GetSectionCount, &F::GetSectionCoefficients, &F::GetMinQ, &F::GetDryGain>;
constexpr GroupExtras kHandles[] = {
    InGroup(R::kRowGain, kMethodSlots<&F::GetGainHandle, &F::SetGainHandle>),
    InGroup(R::kRowMix, kMethodSlots<&F::GetMixHandle, &F::SetMixHandle>),
    InGroup(R::kRowFrequency, kMethodSlots<&F::GetFrequencyHandle, &F::SetFrequencyHandle>),
    InGroup(R::kRowQ, kQExtras)};
// Compile-time check that the rows, the handle groups and the plot operations add up to the
// IFilterParams view.
static_assert(ParamViewServes<IFilterParams>(filter::kRows, kHandles, std::size(kPlotExtras)),
              "the filter's view is its rows, handles and plot operations");

// The rows of filter_program.h with the plot handles inside their groups.
constexpr auto kHandledRows = RowsWithGroupExtras(filter::kRows, kHandles);
const ParamTable kTable = ParamTableOf(kHandledRows, kPlotExtras, kFilterPresets);

// The plot's scales: x = log10(f / 20) / 3 over 20 Hz .. 20 kHz, y = (dB + 60) / 80; the gain
// word g sits at 0.5625 + 0.375 g.
double gainLevel(float g) {
    // Maps the gain word onto the plot's dB scale: g 0.5 (0 dB) gives 0.75 = (0 + 60) / 80, and g
    // 1 (15 dB) gives 0.9375.
    return 0.5625 + 0.375 * g;
}

} // namespace

FilterParams::FilterParams() : DspEffect(kZephFilter, kTable) {}

// Without an input format there is no rate, so nothing is capped.
double FilterParams::knownRate() const {
    return inputFormat() ? inputSampleRate() : 0.0;
}

FilterProgram FilterParams::slotProgram() {
    FilterProgram p;
    Lock lock(*this);
    // Copies the whole slot under the lock, so the caller gets consistent words after the lock is
    // released.
    std::memcpy(&p, currentSlot(), sizeof p);
    return p;
}

double FilterParams::frequencyHz(const FilterProgram& p) const {
    return filter::FrequencyHz(p.frequency, p.mode, knownRate());
}

double FilterParams::qValue(const FilterProgram& p) const {
    return filter::QValue(p.q, p.mode, frequencyHz(p), knownRate());
}

// ---- texts --------------------------------------------------------------------------------------

double FilterParams::ParamDisplayValue(int row, int ch) {
    switch (row) {
    case kRowFrequency:
        // Frequency and Q are shown through the mode and rate, not the rows' plain mappings.
        return frequencyHz(slotProgram());
    case kRowQ:
        return qValue(slotProgram());
    default:
        return EffectParams::ParamDisplayValue(row, ch);
    }
}

HRESULT FilterParams::FormatParam(int row, int ch, char* buffer) {
    // Only the frequency has its own text; every other row uses the row format.
    if (row != kRowFrequency) return formatParamDefault(row, ch, buffer);
    if (ch != 0) return E_INVALIDARG;
    if (!buffer) return E_POINTER;
    const double f = ParamDisplayValue(row, ch);
    // Below 1 kHz it shows one decimal, so 500 Hz reads "500.0" and 1500 Hz reads "1500".
    FormatDisplay(buffer, f < 1000.0 ? "%.1f" : "%.0f", f);
    return S_OK;
}

HRESULT FilterParams::ParseParam(int row, int ch, const char* text) {
    if (row != kRowQ) return parseParamDefault(row, ch, text);
    if (ch != 0) return E_INVALIDARG;
    if (!text) return E_POINTER;
    double q;
    // Text that does not parse leaves the Q unchanged and still succeeds.
    if (!ParseNumber(text, &q)) return S_OK;
    // By the mode's mapping, the stored mode read under the lock with the store.
    Lock lock(*this);
    SetParam(kRowQ, 0, filter::QWord(q, slotProgram().mode));
    return S_OK;
}

// ---- plot handles -------------------------------------------------------------------------------

HRESULT FilterParams::GetGainHandle(float* y) {
    if (!y) return E_POINTER;
    *y = static_cast<float>(gainLevel(slotProgram().gain));
    return S_OK;
}

HRESULT FilterParams::SetGainHandle(float y) {
    // Inverse of gainLevel, since 1 / 0.375 = 2.6666667; y 0.75 gives the word 0.5.
    return SetParam(kRowGain, 0, static_cast<float>((y - 0.5625) * 2.6666667));
}

HRESULT FilterParams::GetMixHandle(float* y) {
    if (!y) return E_POINTER;
    const FilterProgram p = slotProgram();
    double v = 0.0;
    // The handle marks the dry level 1 - mix in dB (20 log10 / 80 = 0.25 log10) above the gain
    // line. Mix 0.9 at 0 dB gain gives 0.75 - 0.25 = 0.5. A fully wet mix has no dry line, so it
    // sits at 0.
    if (p.mix != 1.0f) v = gainLevel(p.gain) + 0.25 * std::log10(1.0 - p.mix);
    *y = static_cast<float>(v < 0.0 ? 0.0 : v);
    return S_OK;
}

HRESULT FilterParams::SetMixHandle(float y) {
    Lock lock(*this);
    // Undoes GetMixHandle: the height above the gain line becomes the dry amplitude, and mix is 1
    // minus that amplitude.
    const double level = std::pow(10.0, 4.0 * (y - gainLevel(slotProgram().gain)));
    SetParam(kRowMix, 0, static_cast<float>(1.0 - level));
    return S_OK;
}

HRESULT FilterParams::GetFrequencyHandle(float* x) {
    if (!x) return E_POINTER;
    *x = static_cast<float>(std::log10(frequencyHz(slotProgram()) * 0.05) / 3.0);
    return S_OK;
}

HRESULT FilterParams::SetFrequencyHandle(float x) {
    // Solves 20 * 1000^x = 20 * 500^w for the word w = 3x / log10(500).
    return SetParam(kRowFrequency, 0, static_cast<float>(3.0 * x / std::log10(500.0)));
}

HRESULT FilterParams::GetQHandle(float* y) {
    if (!y) return E_POINTER;
    const FilterProgram p = slotProgram();
    const double m = p.mix;
    // The peak's amplitude is the dry part plus the wet part times Q, 1 - m + m Q, and it is drawn
    // no higher than the plot's top.
    const double v = gainLevel(p.gain) + 0.25 * std::log10(1.0 - m + m * qValue(p));
    *y = static_cast<float>(v > 1.0 ? 1.0 : v);
    return S_OK;
}

HRESULT FilterParams::SetQHandle(float y) {
    Lock lock(*this);
    const FilterProgram p = slotProgram();
    const double m = p.mix;
    // At a mix of 0.01 or less (or NaN), the peak barely depends on Q and the division below would
    // blow up, so the Q is left unchanged.
    if (!(m > 0.01)) return S_OK;
    const double level = std::pow(10.0, 4.0 * (y - gainLevel(p.gain)));
    // Solves level = 1 - m + m q for q.
    const double q = (level + m - 1.0) / m;
    // The peak's height is the LP/HP Q, whatever the mode.
    SetParam(kRowQ, 0, filter::QWord(q, filter::kModeLowpass));
    return S_OK;
}

HRESULT FilterParams::GetEdgeHandle(float* x, bool upper) {
    if (!x) return E_POINTER;
    const FilterProgram p = slotProgram();
    const double f = frequencyHz(p), q = qValue(p);
    // The edges f (root ± half) multiply to f² and lie f / q apart; at q 1 they are 0.618 f and
    // 1.618 f.
    const double root = std::sqrt(1.0 + 1.0 / (4.0 * q * q)), half = 1.0 / (2.0 * q);
    const double edge = f * (upper ? root + half : root - half);
    *x = static_cast<float>(std::log10(edge / 20.0) / 3.0);
    return S_OK;
}

HRESULT FilterParams::SetEdgeHandle(float x) {
    // Plot x back to Hz, clamped to 20 Hz .. 20 kHz.
    const double e = 20.0 * std::pow(1000.0, ClampValue(static_cast<double>(x), 0.0, 1.0));
    Lock lock(*this);
    const double f = frequencyHz(slotProgram());
    // Takes the other edge as f² / e, so the bandwidth |e - f² / e| equals f / q, which gives q =
    // e f / |e² - f²|.
    const double q = std::fabs(e * f / (e * e - f * f));
    SetParam(kRowQ, 0, filter::QWord(q, filter::kModeBandpass));
    return S_OK;
}

// ---- the plot's design -------------------------------------------------------------------------

HRESULT FilterParams::GetSectionCount(int* count) {
    if (!count) return E_POINTER;
    // Designs from the slot copy and the input rate; both sections are copied even when only one
    // is in use.
    const FilterSettings s = Derive(slotProgram(), inputSampleRate());
    m_plotSections[0] = s.sections[0];
    m_plotSections[1] = s.sections[1];
    m_plotDryGain = static_cast<float>(s.dryGain);
    *count = s.sectionCount;
    return S_OK;
}

HRESULT FilterParams::GetSectionCoefficients(const BiquadSection** dest, int index) {
    if (!dest) return E_POINTER;
    // Only the two stored sections exist. The returned pointer refers to a member that the next
    // GetSectionCount overwrites.
    if (index < 0 || index > 1) return E_INVALIDARG;
    *dest = &m_plotSections[index];
    return S_OK;
}

HRESULT FilterParams::GetMinQ(float* dest) {
    if (!dest) return E_POINTER;
    const FilterProgram p = slotProgram();
    const double fs = knownRate();
    // With no rate, or in LP and HP, the Q fader gets no lower bound.
    if (fs <= 0.0 || !filter::IsBand(p.mode)) {
        *dest = 0.0f;
        return S_OK;
    }
    *dest = filter::QWord(filter::BandMinQ(frequencyHz(p), fs), filter::kModeBandpass);
    return S_OK;
}

HRESULT FilterParams::GetDryGain(float* dest) {
    if (!dest) return E_POINTER;
    *dest = m_plotDryGain;
    return S_OK;
}
