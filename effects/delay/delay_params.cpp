#include "delay_params.h"

#include <cmath>
#include <cstdio>

#include "descriptor.h"

namespace {

using delay::kTempoMax;
using delay::kTempoMin;

HRESULT STDMETHODCALLTYPE getDivisionValue(void* face, int* dest, int ch) {
    return static_cast<DelayParams*>(EffectParams::FromInterface(face))->GetDivisionValue(dest, ch);
}
const void* const kExtras[] = {reinterpret_cast<const void*>(&getDivisionValue)};

using K = ParamKind;
using S = ParamStorage;
using M = ParamMapping;

// name, kind, storage, word, channels, mapping, a, b, steps, min, max, format, controller, controls
const ParamRow kRows[DelayParams::kRowCount] = {
    {"Gain", K::Continuous, S::FloatWord, 0, 2, M::Level, 30, 0, 0, 0, 1, "%2.1f", 0, {1000, 1000}},
    {"Mix", K::Continuous, S::FloatWord, 2, 2, M::Percent, 0, 0, 0, 0, 1, "%2.1f", 2, {1001, 1001}},
    {"Delay", K::Continuous, S::FloatWord, 4, 2, M::Linear, 0, 1000, 0, 0, 1, "%3.1f", 4, {1002, 1002}},
    {"Tempo",
     K::Continuous,
     S::FloatWord,
     6,
     1,
     M::Linear,
     0,
     1,
     0,
     kTempoMin,
     kTempoMax,
     "%2.1f",
     15,
     {1009, 0}},
    {"FitMode", K::Switch, S::ByteLane, 7, 2, M::Linear, 0, 1, 0, 0, 1, nullptr, 16, {1011, 1013}},
    // Shares the Delay word and its controllers; incoming controllers 4 and 5 go to the Delay row.
    {"FitDelay", K::Continuous, S::FloatWord, 4, 2, M::Linear, 0, 1000, 0, 0, 1, nullptr, 4, {1012, 1014}},
    {"Division", K::Continuous, S::FloatWord, 8, 2, M::Grid, 16, -13, 13, 0, 1, "%2.0f", 8, {1012, 1014}},
    {"Feedback", K::Continuous, S::FloatWord, 10, 2, M::Percent, 0, 0, 0, 0, 1, "%2.1f", 6, {1003, 1003}},
    {"Highpass", K::Continuous, S::FloatWord, 12, 1, M::Exponential, 50, 16, 0, 0, 1, "%3.0f", 10, {1004, 0}},
    {"Lowpass", K::Continuous, S::FloatWord, 13, 1, M::Exponential, 1, 8, 0, 0, 1, "%1.2f", 11, {1005, 0}},
    {"Output", K::Switch, S::LowByte, 14, 1, M::Linear, 0, 1, 0, 0, 1, nullptr, 12, {1006, 0}},
    {"HpMode", K::Choice, S::IntWord, 15, 1, M::Linear, 0, 1, 3, 0, 1, nullptr, 13, {1007, 0}},
    {"LpMode", K::Choice, S::IntWord, 16, 1, M::Linear, 0, 1, 3, 0, 1, nullptr, 14, {1008, 0}},
};

const ParamTable kTable = {kRows, DelayParams::kRowCount, kExtras, 1, kDelayPresets};

float clamp01(float v) {
    return ClampValue(v, 0.0f, 1.0f);
}
int32_t clampMode(int32_t v) {
    return v < 0 ? 0 : v > 2 ? 2 : v;
}
bool validChannel(int ch) {
    return ch == 0 || ch == 1;
}

} // namespace

DelayParams::DelayParams() : EffectParams(kZephDelay, kTable) {}

DelayParams::~DelayParams() {
    m_dsp.release();
}

// ---- programs -------------------------------------------------------------------------------

HRESULT DelayParams::SetProgram(const void* source) {
    if (!source) return E_POINTER;
    Lock lock(*this);
    DelayProgram p;
    memcpy(&p, source, sizeof p); // the source may be the current slot itself
    p.tempo = ClampValue(p.tempo, kTempoMin, kTempoMax);
    p.highpass = clamp01(p.highpass);
    p.lowpass = clamp01(p.lowpass);
    p.output = (p.output & 0xFF) != 0 ? 1 : 0;
    p.hpMode = clampMode(p.hpMode);
    p.lpMode = clampMode(p.lpMode);
    for (int c = 0; c < 2; ++c) {
        p.gain[c] = clamp01(p.gain[c]);
        p.mix[c] = clamp01(p.mix[c]);
        p.delay[c] = clamp01(p.delay[c]);
        p.division[c] = clamp01(p.division[c]);
        p.feedback[c] = clamp01(p.feedback[c]);
    }
    // The Fit bytes are taken as they are and the delays are not re-snapped.
    memcpy(currentSlot(), &p, sizeof p);
    markChanged();
    return S_OK;
}

// ---- tempo fitting ------------------------------------------------------------------------

HRESULT DelayParams::SetDelay(float value, int ch) {
    if (!validChannel(ch)) return E_INVALIDARG;
    const float v = clamp01(value);
    Lock lock(*this);
    if (delayWord(ch) == v) return S_OK;
    storeSlotFloat(delay::kWordDelay + ch, v);
    // Compared as the float the slot would hold, so a typed on-grid value keeps the channel in Fit.
    const float onGrid = static_cast<float>(delay::SnapToNotes(v, division(ch), tempo()));
    if (onGrid != v) currentSlot()[4 * delay::kWordFitMode + ch] = 0;
    markChanged();
    return S_OK;
}

HRESULT DelayParams::setFitDelayLocked(float value, int ch) {
    float v = clamp01(value);
    if (fit(ch)) v = static_cast<float>(delay::SnapToNotes(v, division(ch), tempo()));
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
    currentSlot()[4 * delay::kWordFitMode + ch] = on ? 1 : 0;
    if (on) setFitDelayLocked(delayWord(ch), ch);
    markChanged();
    return S_OK;
}

HRESULT DelayParams::SetDivision(float value, int ch) {
    if (!validChannel(ch)) return E_INVALIDARG;
    const float v = ClampStored(kRows[kRowDivision], value);
    Lock lock(*this);
    if (slotFloat(delay::kWordDivision + ch) == v) return S_OK;
    storeSlotFloat(delay::kWordDivision + ch, v);
    if (fit(ch)) setFitDelayLocked(delayWord(ch), ch);
    markChanged();
    return S_OK;
}

HRESULT DelayParams::SetTempo(float bpm) {
    const float t = ClampValue(bpm, kTempoMin, kTempoMax);
    Lock lock(*this);
    const float old = tempo();
    if (old == t) return S_OK;
    // Channels in Fit keep their note count. Not limited to one second here: the signal
    // processing limits the delay to its line.
    for (int c = 0; c < 2; ++c)
        if (fit(c))
            storeSlotFloat(delay::kWordDelay + c,
                           static_cast<float>(static_cast<double>(delayWord(c)) * old / t));
    storeSlotFloat(delay::kWordTempo, t);
    markChanged();
    return S_OK;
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
            if (ms > 999.94)
                snprintf(buffer, kParamTextChars, "1000");
            else
                FormatDisplay(buffer, "%3.1f", ms);
        } else {
            // The delay as a count of 1/d notes.
            FormatDisplay(buffer, fit(ch) ? "%2.0f" : "%2.2f", ms * tempo() * division(ch) / 240000.0);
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
    if (!ParseNumber(text, &notes)) return S_OK;
    Lock lock(*this);
    return SetDelay(static_cast<float>(notes * 240.0 / (division(ch) * static_cast<double>(tempo()))), ch);
}

// ---- block routine ----------------------------------------------------------------------------

HRESULT DelayParams::PrepareDsp(const WAVEFORMATEX* inFormat, const WAVEFORMATEX* outFormat) {
    const int inChannels = inFormat ? inFormat->nChannels : 2;
    const int outChannels = outFormat ? outFormat->nChannels : inChannels;
    if (inChannels < 1 || inChannels > 2 || outChannels < 1 || outChannels > 2) return E_INVALIDARG;
    m_sampleRateHz =
        inFormat && inFormat->nSamplesPerSec ? static_cast<double>(inFormat->nSamplesPerSec) : 44100.0;
    if (!m_dsp.prepare(m_sampleRateHz, inChannels, outChannels)) return E_OUTOFMEMORY;
    DelayProgram snapshot;
    SnapshotProgram(&snapshot);
    m_dsp.configure(DeriveDelaySettings(snapshot, m_sampleRateHz), true);
    m_coefficientsValid.store(true, std::memory_order_relaxed);
    return S_OK;
}

HRESULT DelayParams::ReleaseDsp() {
    m_dsp.release();
    m_coefficientsValid.store(false, std::memory_order_relaxed);
    return S_OK;
}

int DelayParams::Process(int mode, const float* in, int* inFrames, float* out, int* outFrames) {
    if (!outFrames || (in && !inFrames)) return E_POINTER;
    if (!m_dsp.prepared()) return E_UNEXPECTED;
    const int room = *outFrames > 0 ? *outFrames : 0;
    if (room > 0 && !out) return E_POINTER;

    int frames;
    if (in) {
        frames = *inFrames < room ? *inFrames : room;
        if (frames < 0) frames = 0;
    } else {
        frames = m_dsp.takeTail(room);
    }

    DelayProgram snapshot;
    if (SnapshotProgram(&snapshot) || !m_coefficientsValid.load(std::memory_order_relaxed)) {
        // A change during the tail does not restart it.
        m_dsp.configure(DeriveDelaySettings(snapshot, m_sampleRateHz), mode != 2);
        m_coefficientsValid.store(true, std::memory_order_relaxed);
    }

    // The filter may widen or narrow the output while streaming (the Output switch, once
    // downstream accepted the new type): process with the channel count of the held format.
    if (const WAVEFORMATEX* outFormat = outputFormat()) m_dsp.setOutChannels(outFormat->nChannels, mode != 2);

    if (in) MeterInputBlock(in, frames, m_dsp.inChannels());
    m_dsp.process(in, out, frames);
    MeterOutputBlock(out, frames, m_dsp.outChannels());

    if (inFrames) *inFrames = frames;
    *outFrames = frames;
    return in ? 0 : (m_dsp.tailLeft() == 0 ? 1 : 0);
}
