/*
 * Holds the delay's parameters in row-driven program slots and adds tempo fitting: per channel a
 * delay word, a Fit byte and a note division, plus one shared tempo. SetParam and SetSwitch route
 * the delay, fit-delay, division, tempo and fit-mode rows to the public setters, which lock and
 * work through setFitDelayLocked and the private slot readers. Other rows go to the framework
 * defaults. m_reach per channel goes to ScaleToTempo on tempo changes and is cleared by direct
 * delay sets, mode changes and program loads.
 */
#include "delay_params.h"

#include <iterator>
#include <cmath>
#include <cstdio>

#include "descriptor.h"
#include "delay_interface.h"
#include "tempo_grid.h"

namespace {

using tempo_grid::kTempoMax;
using tempo_grid::kTempoMin;

// The division reader is the one method slot beyond the rows, which the static_assert checks
// against the IDelayParams view.
const auto& kExtras = kMethodSlots<&DelayParams::GetDivisionValue>;
const ParamTable kTable = ParamTableOf(delay::kRows, kExtras, kDelayPresets);
static_assert(ParamViewServes<IDelayParams>(delay::kRows, 0, std::size(kExtras)),
              "the delay's view is its rows and extras");

bool validChannel(int ch) {
    return ch == 0 || ch == 1;
}

} // namespace

DelayParams::DelayParams() : DspEffect(kZephDelay, kTable) {}

// ---- tempo fitting ------------------------------------------------------------------------

HRESULT DelayParams::SetDelay(float value, int ch) {
    // The channel is checked before locking, so a bad index never touches state.
    if (!validChannel(ch)) return E_INVALIDARG;
    const float v = ClampValue(value, 0.0f, 1.0f);
    Lock lock(*this);
    m_reach[ch] = {};
    // An unchanged value returns before the grid check, so re-sending the current delay leaves the
    // mode alone.
    if (delayWord(ch) == v) return S_OK;
    storeSlotFloat(delay::kWordDelay + ch, v);
    // Compared as the float the slot would hold, so a typed on-grid value keeps the channel in Fit.
    const float onGrid = static_cast<float>(delay::SnapToNotes(v, division(ch), tempo()));
    if (onGrid != v) currentSlot()[4 * delay::kWordFitMode + ch] = 0;
    markChanged();
    return S_OK;
}

// The caller holds the lock. The Fit byte is never written here.
HRESULT DelayParams::setFitDelayLocked(float value, int ch) {
    float v = ClampValue(value, 0.0f, 1.0f);
    if (fit(ch)) v = static_cast<float>(delay::SnapToNotes(v, division(ch), tempo()));
    m_reach[ch] = {};
    if (delayWord(ch) == v) return S_OK;
    storeSlotFloat(delay::kWordDelay + ch, v);
    markChanged();
    return S_OK;
}

HRESULT DelayParams::SetFitDelay(float value, int ch) {
    if (!validChannel(ch)) return E_INVALIDARG;
    Lock lock(*this);
    return setFitDelayLocked(value, ch);
}

HRESULT DelayParams::SetFitMode(bool on, int ch) {
    if (!validChannel(ch)) return E_INVALIDARG;
    Lock lock(*this);
    if (fit(ch) == on) return S_OK;
    m_reach[ch] = {};
    currentSlot()[4 * delay::kWordFitMode + ch] = on ? 1 : 0;
    // Switching to Fit re-stores the current delay so it lands on the grid. Switching to Free
    // keeps the delay as it is.
    if (on) setFitDelayLocked(delayWord(ch), ch);
    markChanged();
    return S_OK;
}

HRESULT DelayParams::SetDivision(float value, int ch) {
    if (!validChannel(ch)) return E_INVALIDARG;
    const float v = ClampStored(delay::kRows[kRowDivision], value);
    Lock lock(*this);
    if (slotFloat(delay::kWordDivision + ch) == v) return S_OK;
    storeSlotFloat(delay::kWordDivision + ch, v);
    // A new division re-snaps a Fit channel's delay to the new note length.
    if (fit(ch)) setFitDelayLocked(delayWord(ch), ch);
    markChanged();
    return S_OK;
}

HRESULT DelayParams::SetTempo(float bpm) {
    const float t = ClampValue(bpm, kTempoMin, kTempoMax);
    Lock lock(*this);
    const float old = tempo();
    if (old == t) return S_OK;
    // Channels in Fit keep their note count as far as the line reaches: the word is the delay
    // played, so the page and a saved program show what is heard.
    for (int c = 0; c < 2; ++c)
        if (fit(c))
            storeSlotFloat(delay::kWordDelay + c, tempo_grid::ScaleToTempo(m_reach[c], delayWord(c), old, t));
    storeSlotFloat(delay::kWordTempo, t);
    markChanged();
    return S_OK;
}

void DelayParams::adjustLoadedProgram(void*) {
    m_reach[0] = m_reach[1] = {};
}

bool DelayParams::heldAtLine(int ch) {
    // Example: at 120 BPM, division 3, a note is 0.667 s, so 1.0 is off the grid and counts as
    // held.
    return delayWord(ch) == 1.0f &&
           static_cast<float>(delay::SnapToNotes(1.0f, division(ch), tempo())) != 1.0f;
}

HRESULT DelayParams::GetDivisionValue(int* dest, int ch) {
    if (!dest) return E_POINTER;
    if (!validChannel(ch)) return E_INVALIDARG;
    Lock lock(*this);
    *dest = division(ch);
    return S_OK;
}

// ---- rows with their own behaviour ------------------------------------------------------------

HRESULT DelayParams::SetParam(int row, int ch, float value) {
    switch (row) {
    case kRowDelay:
        return SetDelay(value, ch);
    case kRowFitDelay:
        return SetFitDelay(value, ch);
    case kRowDivision:
        return SetDivision(value, ch);
    case kRowTempo:
        // Tempo is a one-channel row, so only channel 0 is accepted.
        return ch == 0 ? SetTempo(value) : E_INVALIDARG;
    default:
        return setParamDefault(row, ch, value);
    }
}

HRESULT DelayParams::SetSwitch(int row, int ch, bool on) {
    if (row == kRowFitMode) return SetFitMode(on, ch);
    return EffectParams::SetSwitch(row, ch, on);
}

double DelayParams::ParamDisplayValue(int row, int ch) {
    Lock lock(*this);
    switch (row) {
    case kRowDelay:
        return delay::DelayMs(delayWord(ch));
    case kRowLowpass:
        // Capped by the connected input's rate; uncapped while nothing is connected.
        return delay::LowpassKHz(slotFloat(delay::kWordLowpass), inputFormat() ? inputSampleRate() : 0.0);
    default:
        return EffectParams::ParamDisplayValue(row, ch);
    }
}

HRESULT DelayParams::FormatParam(int row, int ch, char* buffer) {
    if (row == kRowDelay || row == kRowFitDelay) {
        if (!validChannel(ch)) return E_INVALIDARG;
        if (!buffer) return E_POINTER;
        Lock lock(*this);
        const double ms = delay::DelayMs(delayWord(ch));
        if (row == kRowDelay) {
            tempo_grid::FormatMilliseconds(buffer, ms);
        } else {
            // The delay as a count of 1/d notes; a whole count in Fit, unless the line holds the
            // delay short of its notes.
            const bool whole = fit(ch) && !heldAtLine(ch);
            // Example: 500 ms at 120 BPM, division 4, prints 500*120*4/240000 = 1.
            FormatDisplay(buffer, whole ? "%2.0f" : "%2.2f", ms * tempo() * division(ch) / 240000.0);
        }
        return S_OK;
    }
    return formatParamDefault(row, ch, buffer);
}

HRESULT DelayParams::ParseParam(int row, int ch, const char* text) {
    if (row != kRowFitDelay) return parseParamDefault(row, ch, text);
    if (!validChannel(ch)) return E_INVALIDARG;
    if (!text) return E_POINTER;
    double notes;
    // Unparsable text reports success and leaves the delay unchanged.
    if (!ParseNumber(text, &notes)) return S_OK;
    Lock lock(*this);
    // Example: 3 notes at division 8 and 120 BPM give 3*240/960 = 0.75 s. Going through SetDelay
    // turns an off-grid count Free.
    return SetDelay(static_cast<float>(notes * 240.0 / (division(ch) * static_cast<double>(tempo()))), ch);
}
