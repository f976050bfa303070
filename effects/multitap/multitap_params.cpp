/*
 * Implements the multi-tap delay's parameter object over its row table. Tap time and tempo have
 * their own setters, which snap to the tempo grid or rescale against it while FitMode is on.
 * RemoveTap shifts the active taps down through those same setters. Display and text give tap
 * times in milliseconds and the low-pass in kilohertz, capped by the input's rate. m_reach, kept
 * under the lock, holds per tap what a tempo change held at the line; a direct tap-time set or a
 * program load forgets it.
 */
#include "multitap_params.h"

#include <iterator>

#include "descriptor.h"
#include "multitap_interface.h"

namespace {

using multitap::kWordTapLevel;
using multitap::kWordTapPan;
using multitap::kWordTapTime;
using multitap::kWordTempo;

// These two extra method slots follow the rows; the static_assert below checks that the interface
// view is exactly the rows plus these two.
const auto& kExtras = kMethodSlots<&MultiTapParams::GetGridSteps, &MultiTapParams::RemoveTap>;
const ParamTable kTable = ParamTableOf(multitap::kRows, kExtras, kMultiTapPresets);
static_assert(ParamViewServes<IMultiTapParams>(multitap::kRows, 0, std::size(kExtras)),
              "the multi-tap delay's view is its rows and extras");

bool validTap(int tap) {
    return tap >= 0 && tap < kMultiTapTaps;
}

} // namespace

MultiTapParams::MultiTapParams() : DspEffect(kZephMultiTap, kTable) {}

HRESULT MultiTapParams::SetTapTime(float value, int tap) {
    if (!validTap(tap)) return E_INVALIDARG;
    float v = ClampValue(value, 0.0f, 1.0f);
    Lock lock(*this);
    if (fit()) v = static_cast<float>(tempo_grid::SnapToGrid(v, gridSteps(), word(kWordTempo)));
    // Any direct set drops the tap's reach, even when the word stays equal, so a later tempo
    // change scales from this value alone.
    m_reach[tap] = {};
    // An equal word returns before markChanged, so nothing is reported as changed.
    if (word(kWordTapTime + tap) == v) return S_OK;
    storeSlotFloat(kWordTapTime + tap, v);
    markChanged();
    return S_OK;
}

HRESULT MultiTapParams::SetTempo(float bpm) {
    const float t = ClampValue(bpm, tempo_grid::kTempoMin, tempo_grid::kTempoMax);
    Lock lock(*this);
    const float old = word(kWordTempo);
    if (old == t) return S_OK;
    // In Fit the taps keep their place on the note grid, as far as one second reaches.
    if (fit())
        for (int k = 0; k < kMultiTapTaps; ++k)
            storeSlotFloat(kWordTapTime + k,
                           tempo_grid::ScaleToTempo(m_reach[k], word(kWordTapTime + k), old, t));
    storeSlotFloat(kWordTempo, t);
    markChanged();
    return S_OK;
}

void MultiTapParams::adjustLoadedProgram(void*) {
    for (tempo_grid::TempoReach& reach : m_reach)
        reach = {};
}

HRESULT MultiTapParams::GetGridSteps(int* dest) {
    if (!dest) return E_POINTER;
    Lock lock(*this);
    *dest = gridSteps();
    return S_OK;
}

HRESULT MultiTapParams::RemoveTap(int tap) {
    Lock lock(*this);
    const int last = taps();
    // Only an active tap can go: a tap beyond the last active one would overwrite an active tap
    // with its words.
    if (tap < 0 || tap > last) return E_INVALIDARG;
    const float time = word(kWordTapTime + tap);
    const float level = word(kWordTapLevel + tap);
    const float pan = word(kWordTapPan + tap);
    // A moved tap takes its reach along (it counts while the moved word is still that reach's).
    tempo_grid::TempoReach reaches[kMultiTapTaps];
    for (int k = 0; k < kMultiTapTaps; ++k)
        reaches[k] = m_reach[k];
    // taps() is read back after SetChoice so that active follows what the setter stored. Example:
    // last 3, tap 1 gives Taps 2 and active 3; taps 2 and 3 move to 1 and 2, and tap 3 takes the
    // removed tap's words and reach.
    SetChoice(kRowTaps, 0, last - 1);
    const int active = taps() + 1;
    for (int k = tap; k < active; ++k) {
        SetTapTime(word(kWordTapTime + k + 1), k);
        SetParam(kRowTapLevel, k, word(kWordTapLevel + k + 1));
        SetParam(kRowTapPan, k, word(kWordTapPan + k + 1));
        m_reach[k] = reaches[k + 1];
    }
    // Keeps the parking index inside the eight taps.
    if (active < kMultiTapTaps) {
        SetTapTime(time, active);
        SetParam(kRowTapLevel, active, level);
        SetParam(kRowTapPan, active, pan);
        m_reach[active] = reaches[tap];
    }
    return S_OK;
}

HRESULT MultiTapParams::SetParam(int row, int ch, float value) {
    switch (row) {
    case kRowTapTime:
        return SetTapTime(value, ch);
    case kRowTempo:
        // Tempo has one channel; any other is rejected.
        return ch == 0 ? SetTempo(value) : E_INVALIDARG;
    default:
        return setParamDefault(row, ch, value);
    }
}

double MultiTapParams::ParamDisplayValue(int row, int ch) {
    Lock lock(*this);
    switch (row) {
    case kRowTapTime:
        return multitap::TapMs(word(kWordTapTime + ch));
    case kRowTapLevel:
    case kRowTapPan: {
        const double v = EffectParams::ParamDisplayValue(row, ch);
        // Level and pan display values below 1 are shown as 1.
        return v >= 1.0 ? v : 1.0;
    }
    case kRowLowpass:
        // Capped by the connected input's rate; uncapped while nothing is connected.
        return multitap::LowpassKHz(word(multitap::kWordLowpass), inputFormat() ? inputSampleRate() : 0.0);
    default:
        return EffectParams::ParamDisplayValue(row, ch);
    }
}

HRESULT MultiTapParams::FormatParam(int row, int ch, char* buffer) {
    if (row != kRowTapTime) return formatParamDefault(row, ch, buffer);
    // The tap is checked here because ParamDisplayValue indexes the word by ch without a check.
    if (!validTap(ch)) return E_INVALIDARG;
    if (!buffer) return E_POINTER;
    tempo_grid::FormatMilliseconds(buffer, ParamDisplayValue(row, ch));
    return S_OK;
}
