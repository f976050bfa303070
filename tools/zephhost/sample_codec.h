// The WAV sample formats the plug-ins do not take (8-, 24- and 32-bit PCM, 64-bit float) as the
// 32-bit float they do: widened on the way in, narrowed back to the file's format on the way out,
// so a file comes out in the format it came in. Plain C++, no Win32.
//
// Full scale is 2^(bits-1) for PCM (8-bit PCM is unsigned, centred on 128): a PCM sample s reads
// as s / 2^(bits-1), exact for 8 and 24 bits, rounded to float's 24-bit mantissa for 32 bits. On
// the way out a float x becomes round(x * 2^(bits-1)) (to nearest, ties to even), limited to the
// format's range; a sample beyond full scale (|x| > 1) counts as clipped, while x = 1.0 itself
// lands on the largest value uncounted. NaN is written as 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "wav_header.h"

namespace zephhost {

// Whether the plug-ins take the format as it is (16-bit PCM, 32-bit float).
inline bool pluginsTake(SampleFormat sample) {
    return sample == SampleFormat::Pcm16 || sample == SampleFormat::Float32;
}

// The format a file's audio travels in through the graph: its own, or 32-bit float.
inline SampleFormat streamSampleOf(SampleFormat file) {
    return pluginsTake(file) ? file : SampleFormat::Float32;
}

// `count` samples of `from` at `in` to float at `out`.
void widenToFloat(SampleFormat from, const uint8_t* in, float* out, size_t count);

// `count` floats at `in` to `to` at `out`; returns the number of samples clipped.
uint64_t narrowFromFloat(SampleFormat to, const float* in, uint8_t* out, size_t count);

} // namespace zephhost
