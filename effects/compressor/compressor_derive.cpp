#include "compressor_derive.h"

#include <cmath>

#include "clamp.h"
#include "decibels.h"
#include "fast_exp2.h"
#include "fast_log2.h"
#include "simd/target.h"
#include "stream_rate.h"

namespace compressor {

namespace {
using R = CompressorRows;
} // namespace

double GainDb(float gainWord) {
    return RowValue(kRows[R::kRowGain], gainWord);
}

double ThresholdDepthDb(float gainWord, float thresholdWord) {
    const double depth = RowValue(kRows[R::kRowThreshold], thresholdWord);
    const double gain = GainDb(gainWord);
    return depth + gain < 0.0 ? -gain : depth;
}

CompressorCurve CurveOf(double gainDb, double depthDb, double ratio, double softness) {
    CompressorCurve c{};
    c.threshold = -depthDb - gainDb;
    c.slope = 1.0 - 1.0 / ratio;
    c.lo = c.threshold - 0.2 * softness;
    c.hi = c.threshold + 0.2 * softness;
    // Without a knee its polynomial would divide by zero; it is never evaluated then.
    c.knee = softness > 0.0 ? c.slope / (0.8 * softness) : 0.0;
    return c;
}

double MakeupDb(const CompressorCurve& c) {
    const double depth = std::fabs(c.threshold / 20.0);
    return 6.0 * c.slope * depth * std::sqrt(depth);
}

namespace {

// The loop of StaticGains, for the baseline, the AVX2 and the AVX-512 build of it alike. The wide
// forms take four and eight frames a step with the same operations (no fused multiply-add is
// enabled for them), so all give the same gains to the bit.
ZEPH_SIMD_INLINE void StaticGainsLoop(const CompressorCurve& curve, double loLevel, const double* level,
                                      double* gain, int count) {
    // 20 log10 2 and its inverse: dB from a logarithm to base 2 and back through a power of two.
    constexpr double kDbPerOctave = 6.02059991327962390427;
    constexpr double kOctavesPerDb = 0.16609640474436811739;
    for (int k = 0; k < count; ++k) {
        const double y = level[k];
        const double octaves = kOctavesPerDb * StaticGainDb(curve, kDbPerOctave * FastLog2(y));
        gain[k] = FastExp2(y > loLevel ? octaves : 0.0);
    }
}

ZEPH_TARGET_AVX2 void StaticGainsAvx2(const CompressorCurve& curve, double loLevel, const double* level,
                                      double* gain, int count) {
    StaticGainsLoop(curve, loLevel, level, gain, count);
}

ZEPH_TARGET_AVX512 void StaticGainsAvx512(const CompressorCurve& curve, double loLevel, const double* level,
                                          double* gain, int count) {
    StaticGainsLoop(curve, loLevel, level, gain, count);
}

} // namespace

void StaticGains(SimdLevel widest, const CompressorCurve& curve, double loLevel, const double* level,
                 double* gain, int count) {
    switch (WidestBuild(widest, {SimdLevel::Baseline, SimdLevel::Avx2, SimdLevel::Avx512})) {
    case SimdLevel::Avx512:
        StaticGainsAvx512(curve, loLevel, level, gain, count);
        break;
    case SimdLevel::Avx2:
        StaticGainsAvx2(curve, loLevel, level, gain, count);
        break;
    default:
        StaticGainsLoop(curve, loLevel, level, gain, count);
        break;
    }
}

int LookaheadFrames(double sampleRateHz) {
    // Clamped in floating point before the conversion, so no rate can overflow the integer.
    const double frames = std::trunc(sampleRateHz * 0.0048);
    return static_cast<int>(ClampValue(frames, 1.0, static_cast<double>(1 << 24)));
}

} // namespace compressor

CompressorSettings Derive(const CompressorProgram& p, double sampleRateHz) {
    using R = CompressorRows;
    const ParamRow* rows = compressor::kRows;
    CompressorSettings s{};
    const double fs = StreamRateHz(sampleRateHz);
    s.gainDb = compressor::GainDb(p.gain);
    s.depthDb = compressor::ThresholdDepthDb(p.gain, p.threshold);
    s.ratio = RowValue(rows[R::kRowRatio], p.ratio);
    s.softness = RowValue(rows[R::kRowSoftness], p.softness);
    s.attackMs = RowValue(rows[R::kRowAttack], p.attack);
    s.releaseMs = RowValue(rows[R::kRowRelease], p.release);
    s.volumeDb = RowValue(rows[R::kRowVolume], p.volume);

    s.curve = compressor::CurveOf(s.gainDb, s.depthDb, s.ratio, s.softness);
    s.loLevel = DecibelsToGain(s.curve.lo);
    s.makeupDb = compressor::MakeupDb(s.curve);
    s.outFactor = DecibelsToGain(s.gainDb + s.volumeDb + s.makeupDb);
    s.smoother = DesignLowpass2(50.0, fs);
    s.attackCoeff = std::exp(-2200.0 / (fs * s.attackMs));
    s.releaseCoeff = std::exp(-2200.0 / (fs * s.releaseMs));
    s.attackStep = 0.002 * 44100.0 / fs;
    s.releaseStep = 0.001 * 44100.0 / fs;
    s.lookaheadFrames = compressor::LookaheadFrames(fs);
    return s;
}
