#include "stereo_derive.h"

#include <cmath>

#include "clamp.h"
#include "decibels.h"
#include "stream_rate.h"

namespace stereo {

namespace {

int lineFrames(double sampleRateHz, double milliseconds) {
    // fs x ms / 1000 as one rounded division, so a whole number of frames (44100 Hz x 30 ms) is not
    // pushed one frame up by the rounding of 0.03. Clamped in floating point before the
    // conversion, so no rate can overflow the integer.
    const double frames = std::ceil(sampleRateHz * milliseconds / 1000.0);
    return static_cast<int>(ClampValue(frames, 1.0, static_cast<double>(1 << 28)));
}

} // namespace

int PhaseLineFrames(double sampleRateHz) {
    return lineFrames(sampleRateHz, 5.0);
}

int SpatialLineFrames(double sampleRateHz) {
    return lineFrames(sampleRateHz, 30.0);
}

} // namespace stereo

StereoSettings Derive(const StereoProgram& p, double sampleRateHz) {
    using R = StereoRows;
    const ParamRow* rows = stereo::kRows;
    StereoSettings s{};
    const double fs = StreamRateHz(sampleRateHz);
    s.sampleRateHz = fs;
    s.phaseLineFrames = stereo::PhaseLineFrames(fs);
    s.spatialLineFrames = stereo::SpatialLineFrames(fs);

    // Low Freq reaches 800 Hz, far below the Nyquist frequency of any usual rate; below 1.7 kHz
    // the corner stays just under fs / 2, so that the design stays stable.
    double cornerHz = RowValue(rows[R::kRowLowFreq], p.lowFreq);
    if (cornerHz > 0.49 * fs) cornerHz = 0.49 * fs;
    s.lowpass = DesignLowpass1(cornerHz, fs);

    const double g = DecibelsToGain(RowValue(rows[R::kRowGain], p.gain));
    const double m = RowValue(rows[R::kRowMix], p.mix) * 0.01;
    const double width = std::fabs(m);
    s.dryGain = g * (1.0 - width);
    s.lowGain = g * width;
    s.highGain = 0.6 * g * width;
    s.sideGain[0] = 0.6 * g * m;
    s.sideGain[1] = -0.6 * g * m;

    const double phaseMs = RowValue(rows[R::kRowPhase], p.phase);
    s.phaseDelay = static_cast<int>(ClampValue(std::trunc(s.phaseLineFrames * phaseMs * 0.2), 0.0,
                                               static_cast<double>(s.phaseLineFrames)));

    const double spatialMs = RowValue(rows[R::kRowSpatial], p.spatial);
    const double spatial = ClampValue(std::trunc(std::fabs(spatialMs) * (s.spatialLineFrames - 1) / 30.0),
                                      0.0, static_cast<double>(s.spatialLineFrames - 1));
    const int side = spatialMs >= 0.0 ? 0 : 1;
    s.spatialDelay[side] = static_cast<int>(spatial);
    s.spatialDelay[1 - side] = 0;

    s.tailFrames = static_cast<int64_t>(s.phaseDelay) + s.spatialDelay[side];
    return s;
}
