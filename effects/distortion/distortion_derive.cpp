#include "distortion_derive.h"

#include "decibels.h"

DistortionSettings Derive(const DistortionProgram& p, double sampleRateHz) {
    (void)sampleRateHz;
    using R = DistortionRows;
    const ParamRow* rows = distortion::kRows;
    // The curve reads Distortion, Zero and Asymmetry as the normalised words (clamped as their
    // rows clamp them, NaN-safe), Gain and Volume through their dB values as 32-bit floats.
    const double d = ClampStored(rows[R::kRowDistortion], p.distortion);
    const double z = ClampStored(rows[R::kRowZero], p.zero);
    const double a = ClampStored(rows[R::kRowAsymmetry], p.asymmetry);
    const float gainDb = static_cast<float>(RowValue(rows[R::kRowGain], p.gain));
    const float volumeDb = static_cast<float>(RowValue(rows[R::kRowVolume], p.volume));

    DistortionSettings s{};
    s.inputGain = DecibelsToGain(gainDb);
    s.outputGain = DecibelsToGain(volumeDb);
    const double squeeze = 1.0 - 0.95 * d;
    s.xn1 = s.xn2 = -2.0 * (1.0 - a) * squeeze;
    s.xp1 = s.xp2 = 2.0 * a * squeeze;
    s.yn1 = s.yn2 = -2.0 * (1.0 - a);
    s.y0 = -0.1 * z;
    s.yp1 = s.yp2 = 2.0 * a;
    s.tn = s.tp = 0.0;
    // squeeze >= 0.05, so a denominator is zero exactly when its side's width is.
    const double negativeWidth = 2.0 * (1.0 - a) * squeeze;
    const double positiveWidth = 2.0 * a * squeeze;
    s.sn = negativeWidth > 0.0 ? (2.0 * (1.0 - a) + 0.1 * z) / negativeWidth : 0.0;
    s.sp = positiveWidth > 0.0 ? (0.1 * z + 2.0 * a) / positiveWidth : 0.0;
    return s;
}
