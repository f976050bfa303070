// The sample rate a DSP is prepared and its settings derived for: the stream's, or 44100 Hz where
// there is none (0 or below: no format, as the block routine prepares without one).
#pragma once

constexpr double kDefaultRateHz = 44100.0;

constexpr double StreamRateHz(double sampleRateHz) {
    return sampleRateHz > 0.0 ? sampleRateHz : kDefaultRateHz;
}
