// The highest corner a bilinear-transform design is given: just below half the sample rate, where
// the prewarping tangent runs away.
#pragma once

// min(frequency, sampleRate / 2.1), with the frequency in units of `unitHz` (1000 for kHz). A rate
// of zero or below leaves the frequency as it is (nothing connected: no rate to limit by).
inline double LimitCorner(double frequency, double sampleRateHz, double unitHz = 1.0) {
    const double limit = sampleRateHz / (2.1 * unitHz);
    return sampleRateHz > 0.0 && frequency > limit ? limit : frequency;
}
