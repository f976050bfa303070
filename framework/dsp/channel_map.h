// Which input channel an output channel takes when the counts differ: output channel c carries
// input channel min(c, inChannels - 1). Mono input reaches both outputs; stereo input narrowed to
// mono keeps the left channel. An effect indexes its input with the input's channel count and its
// output with the output's, and maps each output channel through this, so it never reads past an
// input frame.
#pragma once

constexpr int InputChannelOf(int outChannel, int inChannels) {
    return outChannel < inChannels ? outChannel : inChannels - 1;
}
