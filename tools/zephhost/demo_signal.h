// The demo signal of the main job, made here rather than shipped: a short phrase of plucked
// strings (Karplus-Strong) panned left and right over a soft kick and hi-hat, with rests between
// the phrases so that an echo or a reverb tail is plain to hear. Deterministic: the same call
// gives the same samples on every machine.
#pragma once

#include <cstdint>
#include <vector>

namespace zephhost {

struct DemoSignal {
    uint32_t sampleRate = 44100;
    int channels = 2;
    std::vector<int16_t> samples; // interleaved stereo
};

// `seconds` of audio at `sampleRate` (the phrase is cut or followed by silence to fit); the peak
// lies at about -3 dBFS.
DemoSignal makeDemoSignal(uint32_t sampleRate = 44100, double seconds = 6.0);

} // namespace zephhost
