/*
 * Serves the compressor's parameters and its dynamics-plot handles through a table built from the
 * rows, four handle pairs, the meters and the presets. Each handle getter maps a staticValues
 * snapshot to plot coordinates. Each setter solves that mapping back for one stored word and
 * passes it to SetParam, holding the lock from the snapshot through the set. The Threshold row
 * displays its gain-limited depth instead of its stored word.
 */
#include "compressor_params.h"

#include <array>
#include <cmath>
#include <iterator>

#include "descriptor.h"
#include "compressor_interface.h"
#include "own_meter_ops.h"

namespace {

using C = CompressorParams;
using R = CompressorRows;

// The own meters, the gain reduction between the input and the output three.
const void* const kMeterExtras[] = {ZEPH_INPUT_METER_SLOTS, MethodSlot<&C::GetGainReduction>(),
                                    ZEPH_OUTPUT_METER_SLOTS};

constexpr GroupExtras kHandles[] = {
    InGroup(R::kRowGain, kMethodSlots<&C::GetGainHandle, &C::SetGainHandle>),
    InGroup(R::kRowThreshold, kMethodSlots<&C::GetThresholdHandle, &C::SetThresholdHandle>),
    InGroup(R::kRowRatio, kMethodSlots<&C::GetRatioHandle, &C::SetRatioHandle>),
    InGroup(R::kRowVolume, kMethodSlots<&C::GetVolumeHandle, &C::SetVolumeHandle>)};
static_assert(ParamViewServes<ICompressorParams>(compressor::kRows, kHandles, std::size(kMeterExtras)),
              "the compressor's view is its rows, handles and meters");

// The rows of compressor_program.h with the plot handles inside their groups.
constexpr auto kHandledRows = RowsWithGroupExtras(compressor::kRows, kHandles);
const ParamTable kTable = ParamTableOf(kHandledRows, kMeterExtras, kCompressorPresets);

} // namespace

CompressorParams::CompressorParams() : DspEffect(kZephCompressor, kTable) {}

CompressorParams::Static CompressorParams::staticValues() {
    CompressorProgram p;
    {
        Lock lock(*this);
        // The whole record is copied under the lock and everything below works on the copy, so all
        // six values come from one program.
        std::memcpy(&p, currentSlot(), sizeof p);
    }
    const ParamRow* rows = compressor::kRows;
    Static s{};
    s.gainDb = compressor::GainDb(p.gain);
    s.depthDb = compressor::ThresholdDepthDb(p.gain, p.threshold);
    s.ratio = RowValue(rows[kRowRatio], p.ratio);
    s.volumeDb = RowValue(rows[kRowVolume], p.volume);
    const CompressorCurve c = compressor::CurveOf(s.gainDb, s.depthDb, s.ratio, 0.0);
    s.slope = c.slope;
    s.makeupDb = compressor::MakeupDb(c);
    return s;
}

double CompressorParams::ParamDisplayValue(int row, int ch) {
    // Only Threshold is handled here, because its shown depth depends on the Gain word as well as
    // its own.
    if (row != kRowThreshold) return EffectParams::ParamDisplayValue(row, ch);
    Lock lock(*this);
    return compressor::ThresholdDepthDb(slotFloat(kRowGain), slotFloat(kRowThreshold));
}

// ---- plot handles -------------------------------------------------------------------------------

HRESULT CompressorParams::GetThresholdHandle(float* x) {
    if (!x) return E_POINTER;
    // x = 1 - (T + G) / 80 puts the threshold at input -(T + G) dB; T = 20 and G = 0 give 0.75.
    const Static s = staticValues();
    *x = static_cast<float>(1.0 - (s.depthDb + s.gainDb) / 80.0);
    return S_OK;
}

HRESULT CompressorParams::SetThresholdHandle(float x) {
    // The threshold in input dB becomes 80 (x - 1).
    Lock lock(*this);
    const Static s = staticValues();
    // Inverts the getter: T = 80 (1 - x) - G and word = 1 - T / 60, so x = 0.75 with G = 0 gives
    // word 2/3.
    return SetParam(kRowThreshold, 0, static_cast<float>(s.gainDb / 60.0 - 1.0 / 3.0 + x * 4.0 / 3.0));
}

HRESULT CompressorParams::GetGainHandle(float* y) {
    if (!y) return E_POINTER;
    // The handle shows the output at the threshold, make-up + volume - T dB.
    const Static s = staticValues();
    *y = static_cast<float>(1.0 + (s.makeupDb + s.volumeDb - s.depthDb) / 100.0);
    return S_OK;
}

HRESULT CompressorParams::SetGainHandle(float y) {
    // The gain whose make-up puts the threshold's output at the handle; nothing while the ratio
    // gives (almost) no make-up.
    Lock lock(*this);
    const Static s = staticValues();
    if (!(s.ratio > 1.05)) return S_OK;
    // Solves for the Gain with the make-up taken as 6 (1 - 1/ratio) ((G + T) / 20)^1.5 dB. That
    // makes b below equal to (G + T) / 20, and G = 20 b - T is stored as G / 30 + 0.5. Ratio 4, T
    // = 20, volume 0 and y = 0.9 give G ≈ 14.1 dB.
    const double base = (y - 1.0 - (s.volumeDb - s.depthDb) * 0.01) / (0.06 - 0.06 / s.ratio);
    // Below the reachable region the gain goes to its lowest value (the setter's clamp).
    if (!(base >= 0.0)) return SetParam(kRowGain, 0, 0.0f);
    const double b = std::pow(base, 2.0 / 3.0);
    return SetParam(kRowGain, 0, static_cast<float>(0.5 + (20.0 * b - s.depthDb) / 30.0));
}

HRESULT CompressorParams::GetRatioHandle(float* y) {
    if (!y) return E_POINTER;
    const Static s = staticValues();
    const double v = s.makeupDb + s.volumeDb + s.gainDb - s.slope * (s.depthDb + s.gainDb);
    *y = static_cast<float>(1.0 + v / 100.0);
    return S_OK;
}

HRESULT CompressorParams::SetRatioHandle(float y) {
    Lock lock(*this);
    const Static s = staticValues();
    const double depth = (s.depthDb + s.gainDb) / 20.0;
    const double b = depth * std::sqrt(depth);
    // Solves the getter for the ratio, taking the slope as 1 - 1/ratio and the make-up as 6 (1 -
    // 1/ratio) b.
    const double r =
        (6.0 * b - s.depthDb - s.gainDb) / (s.volumeDb + 100.0 - 100.0 * y - s.depthDb + 6.0 * b);
    // A non-positive or NaN ratio leaves the row unchanged.
    if (!(r > 0.0)) return S_OK;
    // Inverts ratio = 32^word, so a ratio of 4 gives word 0.4.
    return SetParam(kRowRatio, 0, static_cast<float>(std::log(r) / std::log(32.0)));
}

HRESULT CompressorParams::GetVolumeHandle(float* y) {
    if (!y) return E_POINTER;
    const Static s = staticValues();
    // Floored at 0, so a level at or below -20 dB puts the handle at the bottom.
    const double v = 0.2 + (s.makeupDb + s.volumeDb + s.gainDb) / 100.0;
    *y = static_cast<float>(v > 0.0 ? v : 0.0);
    return S_OK;
}

HRESULT CompressorParams::SetVolumeHandle(float y) {
    Lock lock(*this);
    const Static s = staticValues();
    const double depth = (s.depthDb + s.gainDb) / 20.0;
    // Solves the getter for Volume dB with the make-up taken as 6 · slope · ((G + T) / 20)^1.5,
    // stored as dB / 30 + 0.5. With y = 0.2, G = 0, T = 20 and slope 0.75 this gives -4.5 dB.
    return SetParam(kRowVolume, 0,
                    static_cast<float>(y * 10.0 / 3.0 - 1.0 / 6.0 - s.gainDb / 30.0 -
                                       0.2 * s.slope * depth * std::sqrt(depth)));
}

HRESULT CompressorParams::GetGainReduction(float* dest) {
    if (!dest) return E_POINTER;
    *dest = dsp().gainReduction();
    return S_OK;
}
